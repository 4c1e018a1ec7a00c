// The checker's command line: its options, read into what to do.
#pragma once

#include <check/core/checker.hpp>

#include <string>
#include <vector>

namespace check {

struct command_line {
    enum class action_kind { one_program, classroom, show, export_cases, help };
    action_kind action = action_kind::one_program;
    std::string exercise;              // its name as the list has it; empty in a class of every exercise
    std::vector<std::string> program;  // the program and its arguments
    check::options options;
    std::string junit, html, csv;  // files to write the results to
    std::string compiler;          // --cc
    std::string interpreter;       // --con: what runs a script
    std::string folder;            // --classe
    std::string case_name;         // --mostra
    std::string export_format;     // --esporta: vpl or coderunner
    std::string export_file;       // where it writes them; empty: standard output
    bool verbose = false;
    unsigned jobs = 0;                     // 0: as many as processors
    std::size_t memory_limit = 256 << 20;  // 0: none
};

// Reads the words after the program's name; false, with one line saying
// why in `error`, on a usage error.
bool parse_command_line(const std::vector<std::string>& words, command_line& line, std::string& error);

// The help, with the exercises' names.
std::string help_text();

// A case's expected dialogue, with what cannot be seen made visible
// (--mostra); false, with the cases there are, when it has no such case.
bool show_case(const command_line& line, std::string& out);

}  // namespace check
