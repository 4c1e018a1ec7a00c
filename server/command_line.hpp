// quaderno-sito's command line: its options, read into what to do.
#pragma once

#include <string>
#include <vector>

namespace sito {

struct command_line {
    bool network = false;  // --rete: every address of the machine, not only its own 127.0.0.1
    int port = -1;         // --porta; -1: 8000, or a free one where it is taken; 0: a free one
    std::string folder;    // --sito; empty: the one installed beside the program
    bool browser = true;   // --senza-browser
    bool verbose = false;  // a line per request
    bool help = false;
};

// Reads the words after the program's name; false, with the reason in
// Italian in `error`, on a usage error.
bool parse_command_line(const std::vector<std::string>& words, command_line& line, std::string& error);

// What --help shows.
extern const char* const help_text;

}  // namespace sito
