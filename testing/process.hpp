// Running a program with its standard input and output on pipes. The tests
// of another edition (Windows, WebAssembly) run the same way: the
// environment names the edition's launcher and files (process.cpp), and the
// tests keep naming the native program.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

struct run_result {
    std::string output;           // what it wrote to standard output, up to the limit
    std::size_t output_size = 0;  // how many bytes it wrote there in all
    std::string errors;           // what it wrote to standard error, up to the limit
    int exit_status = -1;         // the status it returned with, -1 when a signal ended it
    int signal = 0;               // the signal that ended it, 0 when it returned
    bool timed_out = false;       // it was still running when the time ran out, and was killed
    long peak_memory_kib = 0;     // its peak resident size
};

// Runs `path` with `input` on standard input (then closed) and returns what
// it wrote. `output_limit` bytes at most are kept; the rest is read and dropped.
run_result run_program(const std::string& path, const std::string& input,
                       std::chrono::milliseconds timeout = std::chrono::seconds(10),
                       std::size_t output_limit = 1 << 20);

// Produces standard input piece by piece, so that it need never be held
// whole: fills up to `size` bytes of `buffer` and returns how many; 0 ends it.
using input_stream = std::function<std::size_t(char* buffer, std::size_t size)>;

struct run_options {
    std::vector<std::string> arguments = {};  // what follows the program's name
    std::chrono::milliseconds timeout = std::chrono::seconds(10);
    std::size_t output_limit = 1 << 20;
    bool no_input = false;  // start the program with standard input closed
    // Close the reading end of standard output once this many bytes have
    // come, as `program | head -c 1` does; no input is sent before then.
    std::optional<std::size_t> close_output_after = {};
    // Send standard output to this file (such as /dev/full) instead of a pipe.
    std::optional<std::string> output_file = {};
};

// Runs `path` with standard input from `input` and returns what it wrote.
run_result run_streaming(const std::string& path, const input_stream& input, const run_options& options);

// Whether the run of `path` (as given to run_streaming) went through Wine's
// launcher and ended as no program here ends: with status 1 and nothing
// written anywhere; if so, says it in the test's output.
// Under Wine a start may end so, about once in a whole test run, within a few
// milliseconds, before Wine reaches its server: never in thousands of starts
// alone or beside the busiest Wine tests, and Wine says nothing of it. The
// programs' one way to status 1, a failed write, says why on standard error,
// and quaderno-check always writes its report. A test that meets such a run
// makes it once more, so that a program that really ends so fails all the
// same.
bool wine_started_nothing(const std::string& path, const run_result& run);

// Returns the bytes with every byte outside printable ASCII written as \xHH,
// and line breaks as \n, for messages that show a difference.
std::string escaped(const std::string& bytes);

}  // namespace testing_support
