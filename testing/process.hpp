// Running a program with its standard input and output on pipes.
#pragma once

#include <chrono>
#include <string>

namespace testing_support {

struct run_result {
    std::string output;     // everything written to standard output
    int exit_status = -1;   // the status it returned with, -1 when a signal ended it
    int signal = 0;         // the signal that ended it, 0 when it returned
    bool timed_out = false; // it was still running when the time ran out, and was killed
};

// Runs `path` with `input` on standard input (then closed) and returns what
// it wrote. `output_limit` bytes at most are kept; the rest is read and dropped.
run_result run_program(const std::string& path, const std::string& input,
                       std::chrono::milliseconds timeout = std::chrono::seconds(10),
                       std::size_t output_limit = 1 << 20);

// Returns the bytes with every byte outside printable ASCII written as \xHH,
// and line breaks as \n, for messages that show a difference.
std::string escaped(const std::string& bytes);

}  // namespace testing_support
