// Checking programs as processes: one program, or a whole class's folder,
// several programs at once.
#pragma once

#include "command_line.hpp"

#include <check/core/classroom.hpp>

namespace check {

// Starts the command as a process for each case or game, with the limits.
starter native_starter(const std::vector<std::string>& command, std::size_t memory_limit);

// Checks one program (its C source compiled first) for an exercise.
class_entry check_entry(const command_line& line, const std::string& exercise, std::vector<std::string> command);

// Checks the class in `line.folder`, writes its table and its faults, and the
// files asked for; returns the exit status.
int check_class(const command_line& line, bool colour);

}  // namespace check
