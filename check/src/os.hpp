// The operating system, behind the few calls the checker needs: starting a
// program with no shell, its standard input and output on pipes, reading
// what it writes with a time limit, and ending it with everything it
// started. Each platform implements it in a file of its own: os_posix.cpp
// (a process group) and os_windows.cpp (a job object).
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace check::os {

using clock = std::chrono::steady_clock;

// How a program ended.
struct ending {
    bool crashed = false;  // ended by a signal (POSIX) or an exception code (Windows)
    unsigned code = 0;     // its exit status, or the signal or exception code
};

// Returns the program's arguments, after its own name, as UTF-8.
std::vector<std::string> arguments(int argc, char** argv);

// Whether standard output is a terminal, which the report may colour.
bool output_is_terminal();

// Makes a console show the report's UTF-8 text as it is, until the checker ends.
void show_utf8();

// Names what ended a crashed program, in Italian: "segnale 11",
// "eccezione 0xC0000005".
std::string crash_name(unsigned code);

enum class read_end {
    closed,    // the program closed its output: it has ended
    quiet,     // nothing more came for the quiet time
    deadline,  // the time ran out
    full,      // the output reached its limit
};

class process {
public:
    // Starts command[0], looked up on PATH when it holds no slash as a shell
    // would, with the rest as its arguments, in a group of processes of its
    // own. Its standard input is a pipe, its standard output a pipe (or,
    // with `terminal_output`, a terminal in raw mode where the system has
    // one, so that a C program sends each line at once) and its standard
    // error is discarded. Returns nullptr, with the system's reason in
    // `error`, when it cannot start.
    static std::unique_ptr<process> start(const std::vector<std::string>& command, bool terminal_output,
                                          std::string& error);

    // Ends the program and everything it started, if still running.
    ~process();

    // Writes the bytes to the program's input; false when it no longer reads.
    bool send(std::string_view bytes);

    // Closes the program's input: its next read finds the end of input.
    void close_input();

    // Appends what the program writes to `out` until it closes its output,
    // `until` passes, `out` holds `limit` bytes, or (when `quiet` is above
    // zero) nothing has come for `quiet` after the first byte since the call.
    read_end read(std::string& out, clock::time_point until, std::size_t limit,
                  clock::duration quiet = clock::duration::zero());

    // Whether the program itself has ended (what it started may still run).
    bool has_ended();

    // Returns the processor time the program has used so far.
    clock::duration processor_time();

    // Waits until `until` for the program to end by itself, then ends it and
    // everything it started; returns how it ended, and `killed` when it was
    // ended here.
    ending finish(clock::time_point until, bool& killed);

    struct state;

private:
    explicit process(std::unique_ptr<state> s);
    std::unique_ptr<state> state_;
};

}  // namespace check::os
