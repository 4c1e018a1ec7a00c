// A student's program as the checker talks to it: lines typed one at a time,
// and what it writes read in turns, each ending when the program waits for
// input, ends, runs out of time or writes too much. The command line serves
// it with processes (check/src/os_*.cpp); the page, with a worker.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace check {

using clock = std::chrono::steady_clock;

enum class turn_end {
    waiting,    // it waits for input, having read all it was sent
    ended,      // it has ended
    timed_out,  // the time ran out first
    full,       // what it wrote reached the output limit
};

struct turn {
    std::string text;  // what it wrote during the turn
    turn_end end = turn_end::waiting;
    bool busy = false;  // timed out while computing, rather than idle
};

// How a program ended, once finish() has ended it.
struct ending {
    bool crashed = false;          // a signal (POSIX) or an exception (Windows) ended it
    unsigned code = 0;             // its exit status, or the signal or exception
    bool out_of_memory = false;    // it reached the memory limit
    bool left_running = false;     // it ended, but what it started kept its output open
    std::string errors = {};       // the start of what it wrote to standard error
    std::size_t memory_limit = 0;  // the memory it was allowed, in bytes; 0 when none or unknown
};

// Why a program could not start, which verdicts.cpp words.
enum class start_failure {
    no_such_file,    // nothing by that name (on PATH, for a bare name)
    not_executable,  // a file that may not be run: no permission to run it
    not_a_program,   // no program for this system: another system's, or text with no interpreter line
    no_interpreter,  // a script whose interpreter `what` is not installed
    other,           // the system's own reason, `what`
};

struct start_error {
    start_failure kind = start_failure::other;
    std::string what = {};
};

class session {
public:
    virtual ~session() = default;

    // Types a line and its Enter: the program's next read gets the line and a
    // line break.
    virtual void send(std::string_view line) = 0;

    // Types keys with no Enter after them, as a player answers getch().
    virtual void type(std::string_view keys) = 0;

    // Whether keys reach the program one at a time, as at a console, so that
    // an answer read with getch() takes no Enter; elsewhere a program reads
    // whole lines.
    virtual bool takes_keys() const { return false; }

    // Reads what the program writes until it waits for input, ends, `until`
    // passes or the output limit is reached.
    virtual turn read(clock::time_point until) = 0;

    // Ends the program's input, as Ctrl+D or Ctrl+Z and Enter would: its next
    // read finds the end of input.
    virtual void end_input() = 0;

    // Presses a key, for a program whose input is a console and that waits
    // for one (getch, the pause command); false when its input is no console.
    virtual bool press_key() = 0;

    // Waits until `until` for the program to end by itself, then ends it and
    // everything it started.
    virtual ending finish(clock::time_point until) = 0;
};

}  // namespace check
