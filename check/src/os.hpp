// The operating system, behind the few calls the checker needs: a student's
// program started with no shell and talked to as a session (core/session.hpp),
// with limits on its time, output and memory, and ended with everything it
// started; the command line's words; the console the report is shown on.
// Each platform implements it in a folder of its own: posix/ (a process
// group) and windows/ (a job object), one file per concern.
#pragma once

#include <check/core/session.hpp>
#include <check/core/source_language.hpp>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace check::os {

struct session_options {
    // A game: the program's output is a terminal (POSIX) or a pseudo-console
    // (Windows 10 1809 and later), so that a C program's printf shows each
    // line at once and getch() gets keys.
    bool console = false;
    std::size_t output_limit = std::size_t{1} << 20;
    std::size_t memory_limit = std::size_t{256} << 20;  // 0: none
    std::size_t errors_limit = 4096;                    // the start of standard error that is kept
};

// Starts command[0], looked up on PATH when it holds no slash as a shell
// would, with the rest as its arguments, in a group of processes of its own
// (a job object on Windows). Returns nullptr, with why in `error`, when it
// cannot start.
//
// On POSIX systems (posix/): the program is in a session and group of
// its own, and on Linux is killed when the thread that started it ends
// (PR_SET_PDEATHSIG): start, use and finish a session on one thread. finish()
// drops what the program writes meanwhile: read() until `ended` first to keep
// it. A program ended by finish() at `until` is not `crashed`, its code the
// signal (9).
std::unique_ptr<session> start(const std::vector<std::string>& command, const session_options& options,
                               start_error& error);

// Whether the system tells when a program waits for input; where it cannot,
// a program is taken as waiting once it has been silent for a while.
bool tells_waiting();

// Serves what the checker asks of a copy of itself, then ends that copy;
// returns at once in the checker itself. On Windows the copy presses Enter
// in the hidden console of a program that waits for a key there (getch(),
// the pause command), which the checker, keeping its own console, cannot.
void serve_own_request();

// Returns the program's arguments, after its own name, as UTF-8.
std::vector<std::string> arguments(int argc, char** argv);

// Whether standard output is a terminal, which the report may colour.
bool output_is_terminal();

// Makes a console show the report's UTF-8 text as it is, until the checker ends.
void show_utf8();

// Names what ended a crashed program: "segnale 11", "eccezione 0xC0000005".
std::string crash_name(unsigned code);

// How many programs can run at once: the number of processors.
unsigned processors();

// Calls work(i) for each i from 0 to count - 1, on `jobs` threads at once
// (std::thread on POSIX; Windows' own threads, which the MinGW build's C++
// library has no std::thread for).
void in_parallel(std::size_t count, unsigned jobs, const std::function<void(std::size_t)>& work);

// The compilers to try, in order, when none is named: cc, gcc and clang (C)
// or c++, g++ and clang++ (C++) on PATH (POSIX); gcc or g++ on PATH, then
// where Dev-C++ and Code::Blocks install MinGW (Windows). Only those that
// exist are returned.
std::vector<std::string> compilers(language source);

// What a compiler is also told when it links a student's program: on
// Windows -static, so that a program from a compiler that is not on PATH
// (Dev-C++'s) finds no library missing when it runs; nothing on POSIX.
std::vector<std::string> link_options();

// The command that runs a Python script, its name to follow: python3
// (POSIX), or the launcher that Python installs, py -3 (Windows).
std::vector<std::string> python_command();

// What a program file's name ends with: "" (POSIX), ".exe" (Windows).
extern const char* const executable_suffix;

}  // namespace check::os
