// What the POSIX pieces of the checker's system part share: the program's
// pipes and terminal (pipes.cpp), what /proc tells of it (watch.cpp), the
// lookup on PATH (start.cpp) and the session made of them (session.cpp).
#pragma once

#include "os.hpp"

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <vector>

namespace check::os::detail {

// ---- pipes and terminals --------------------------------------------------

void close_fd(int& fd);

void set_non_blocking(int fd);

// A pipe whose ends are close-on-exec.
bool make_pipe(int ends[2]);

// Opens a terminal whose output passes bytes as written (no CR added, no
// echo), both sides close-on-exec from the start, so that no program started
// by another thread meanwhile keeps its side open; false when the system
// has no terminals to give.
bool open_raw_terminal(int& master, int& slave);

// Waits up to `wait` for one of the descriptors (those not negative) to be
// readable, or the input writable when `writing`.
void wait_for(int output, int errors, int input, bool writing, clock::duration wait);

// ---- what /proc tells -----------------------------------------------------

// Reads a small file whole into `text`; false when it cannot be read, with
// the reason in errno.
bool read_file(const char* path, std::string& text);

// The kibibytes of the field `name` ("VmPeak:") in /proc/PID/status, or 0.
std::size_t status_kib(pid_t pid, const char* name);

// What /proc tells of a program and all its descendants at one moment.
struct tree {
    bool known = false;        // /proc could tell
    bool asleep = true;        // every live task sleeps
    bool reads_input = false;  // one sleeps reading the input pipe, or polling
    bool too_many = false;     // more tasks than a tree may hold (task_cap)
    long long ticks = 0;       // processor time, in clock ticks
};

// Looks at the program `root` and its descendants (through
// /proc/PID/task/TID/children; the program alone where the system has no such
// file); `input_link` is the input pipe as /proc names it.
tree look_at(pid_t root, const std::string& input_link);

// The processes that are this checker's children (Linux), orphans of a
// program's group among them when the checker is their subreaper.
std::vector<pid_t> own_children();

// ---- starting -------------------------------------------------------------

// Finds `name` on PATH as a shell would; `error` gets the reason when it is
// nowhere.
std::string find_on_path(const std::string& name, int& error);

// Held from a program's pipes to its exec, and while a session ends a
// program's input: a program forked by another thread holds a copy of every
// descriptor of the checker until it execs, and a program whose input was
// closed meanwhile would not see its end, and be taken as waiting for more.
std::mutex& starting();

// ---- the session ----------------------------------------------------------

// The session with the started program `pid`, over the checker's
// non-blocking ends of its input, output (a pipe, or a terminal when
// `terminal`) and errors, which it owns from now on.
std::unique_ptr<session> make_session(pid_t pid, int input, int output, int errors, bool terminal,
                                      const session_options& options, std::string input_link, std::size_t baseline_kib);

}  // namespace check::os::detail
