// The console's calls into a POSIX system. Everything the runtime asks of the
// operating system is here:
//   read(0), write(1)      standard input and output, retried after EINTR,
//                          and after poll() when a stream is non-blocking
//   signal(SIGPIPE)        ignored, so that a reader going away ends output
//                          quietly instead of the process
//   write(2), strerror, _exit
//                          any other failure to write: its reason on standard
//                          error, and the end, with status 1
//   isatty(0), isatty(1)   whether a stream is a terminal
//   getenv                 LC_ALL, LC_CTYPE and LANG, for the terminal's encoding
//   time()                 the calendar clock
//   readlink               /proc/self/exe, the program's full path
//   tcgetattr, tcsetattr   the terminal's modes while the window waits to close;
//                          setting them drops what was typed ahead (TCSAFLUSH)
//   sigaction              SIGINT, SIGQUIT, SIGTERM, SIGHUP restore those modes
//                          and end the process; SIGTSTP restores them while
//                          stopped; SIGCONT takes the waiting modes back
// and the one escape sequence it writes:
//   ESC ] 2 ; title BEL    set the window title
#include "os.hpp"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace console::detail::os {
namespace {

// Waits until fd is ready for `events`; returns false when it never will be.
bool await(int fd, short events)
{
    pollfd p{fd, events, 0};
    while (poll(&p, 1, -1) < 0)
        if (errno != EINTR) return false;
    return true;
}

bool contains_utf8(const char* name)
{
    for (const char* p = name; *p != '\0'; ++p) {
        if (strncasecmp(p, "utf-8", 5) == 0 || strncasecmp(p, "utf8", 4) == 0) return true;
    }
    return false;
}

bool sigpipe_ignored = false;
termios saved_modes;                     // the terminal's modes before the window waits
termios one_key_modes;                   // while it waits: one key, unseen
volatile std::sig_atomic_t waiting = 0;  // whether the one-key modes belong on the terminal

void restore_modes() { tcsetattr(STDIN_FILENO, TCSANOW, &saved_modes); }

void catch_signal(int signal_number, void (*handler)(int), int flags)
{
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigaction(signal_number, &action, nullptr);
}

// Puts the terminal's modes back, then lets the signal end the process as
// it would have.
void restore_and_reraise(int signal_number)
{
    restore_modes();
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

// Continued after a stop: the shell has had the terminal in between, with
// its own modes, so the wait takes them back.
void continue_waiting(int)
{
    if (waiting != 0) tcsetattr(STDIN_FILENO, TCSANOW, &one_key_modes);
}

// Ctrl-Z: the terminal is left as it was before the wait while the process
// is stopped. Runs with the signal unblocked, so the stop (its default
// action) happens inside raise; a process group that no shell controls is
// not stopped, and raise returns at once.
void stop_waiting(int signal_number)
{
    restore_modes();
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
    catch_signal(signal_number, stop_waiting, SA_NODEFER);
    continue_waiting(signal_number);
}

constexpr int ending_signals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};

// Catches the signal for the wait, unless it is ignored: then it stays
// ignored, as the process was asked.
void catch_unless_ignored(int signal_number, void (*handler)(int), int flags = 0)
{
    struct sigaction previous {};
    if (sigaction(signal_number, nullptr, &previous) == 0 && previous.sa_handler != SIG_IGN)
        catch_signal(signal_number, handler, flags);
}

// Ends the program after a write to standard output failed for a reason
// other than the reader going away: one line on standard error, such as
// "evenodd: write error: No space left on device", and status 1 at once.
[[noreturn]] void end_on_write_error(int error)
{
    // The window may be waiting, with the terminal in its one-key modes.
    if (waiting != 0) restore_modes();
    char line[1024];
    std::size_t used = 0;
    const char* const parts[] = {program_invocation_short_name, ": write error: ", std::strerror(error)};
    for (const char* part : parts) {
        const std::size_t size = std::min(std::strlen(part), sizeof line - 1 - used);
        std::memcpy(line + used, part, size);
        used += size;
    }
    line[used++] = '\n';
    // Whether standard error takes it, nothing more can be done.
    [[maybe_unused]] const ssize_t ignored = write(STDERR_FILENO, line, used);
    _exit(1);
}

}  // namespace

std::size_t read_input(unsigned char* buffer, std::size_t size)
{
    for (;;) {
        const ssize_t got = read(STDIN_FILENO, buffer, size);
        if (got >= 0) return static_cast<std::size_t>(got);
        if (errno == EAGAIN && await(STDIN_FILENO, POLLIN)) continue;
        if (errno != EINTR) return 0;
    }
}

bool write_output(const unsigned char* data, std::size_t size)
{
    if (!sigpipe_ignored) {
        std::signal(SIGPIPE, SIG_IGN);
        sigpipe_ignored = true;
    }
    while (size > 0) {
        const ssize_t sent = write(STDOUT_FILENO, data, size);
        if (sent > 0) {
            data += sent;
            size -= static_cast<std::size_t>(sent);
            continue;
        }
        // A write that takes nothing and says nothing would do so again.
        const int error = sent == 0 ? EIO : errno;
        if (error == EPIPE) return false;
        if (!(error == EINTR || (error == EAGAIN && await(STDOUT_FILENO, POLLOUT)))) end_on_write_error(error);
    }
    return true;
}

bool input_is_terminal() { return isatty(STDIN_FILENO) == 1; }
bool output_is_terminal() { return isatty(STDOUT_FILENO) == 1; }

bool locale_is_utf8()
{
    constexpr const char* names[] = {"LC_ALL", "LC_CTYPE", "LANG"};
    for (const char* name : names) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') return contains_utf8(value);
    }
    return false;
}

std::uint32_t seconds_since_epoch() { return static_cast<std::uint32_t>(std::time(nullptr)); }

std::size_t program_path(char* out, std::size_t size)
{
    const ssize_t length = readlink("/proc/self/exe", out, size);
    return length > 0 && static_cast<std::size_t>(length) < size ? static_cast<std::size_t>(length) : 0;
}

void set_window_title(const char* title, std::size_t size)
{
    // A byte below 32 or DEL in the title would end the sequence early or
    // start another one: it shows as '?'.
    char sequence[4096 + 8] = "\x1b]2;";  // set window title
    std::size_t used = 4;
    for (std::size_t i = 0; i < size && used < sizeof sequence - 1; ++i) {
        const auto byte = static_cast<unsigned char>(title[i]);
        sequence[used++] = byte < 32 || byte == 127 ? '?' : title[i];
    }
    sequence[used++] = '\a';
    write_output(reinterpret_cast<const unsigned char*>(sequence), used);
}

void wait_for_close(const char* title, std::size_t size)
{
    // Without a keyboard there is nobody to close the window.
    if (!input_is_terminal() || tcgetattr(STDIN_FILENO, &saved_modes) != 0) {
        set_window_title(title, size);
        return;
    }
    // One key, unseen: no line editing, no echo. Interrupt keys still work.
    one_key_modes = saved_modes;
    one_key_modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    one_key_modes.c_cc[VMIN] = 1;
    one_key_modes.c_cc[VTIME] = 0;
    waiting = 1;
    for (int signal_number : ending_signals) catch_unless_ignored(signal_number, restore_and_reraise);
    catch_unless_ignored(SIGTSTP, stop_waiting, SA_NODEFER);
    catch_unless_ignored(SIGCONT, continue_waiting);
    // What was typed and not yet read (a pasted line too many, Enter pressed
    // twice) was meant for the program, not for closing the window: it is
    // dropped as the modes change, once the last text is out.
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &one_key_modes);
    // The title changes only now, so a key pressed on seeing it is not echoed.
    set_window_title(title, size);
    // Any key, or nothing at all when the terminal has gone away.
    unsigned char key;
    read_input(&key, 1);
    waiting = 0;
    restore_modes();
}

}  // namespace console::detail::os
