// Checking programs as processes: one program, or a whole class's folder,
// several programs at once.
#pragma once

#include "command_line.hpp"

#include <check/core/classroom.hpp>

namespace check {

// Starts the command as a process for each case or game, with the limits;
// `interpreter` names the interpreter that command[0] is for a script, which
// is then missing where command[0] is.
starter native_starter(const std::vector<std::string>& command, std::size_t memory_limit,
                       const std::string& interpreter);

// Checks one program for an exercise: a C or C++ source compiled first, a
// script run by its interpreter (--con, or Python's for a .py).
class_entry check_entry(const command_line& line, const std::string& exercise, std::vector<std::string> command);

// Checks the class in `line.folder`, writes its table and its faults, and the
// files asked for; returns the exit status.
int check_class(const command_line& line, bool colour);

}  // namespace check
