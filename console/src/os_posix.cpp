// The console's calls into a POSIX system. Everything the runtime asks of the
// operating system is here:
//   read(0), write(1)      standard input and output, retried after EINTR,
//                          and after poll() when a stream is non-blocking
//   signal(SIGPIPE)        ignored, so that a reader going away ends output
//                          quietly instead of the process
//   isatty(0), isatty(1)   whether a stream is a terminal
//   getenv                 LC_ALL, LC_CTYPE and LANG, for the terminal's encoding
//   time()                 the calendar clock
//   readlink               /proc/self/exe, the program's full path
//   tcgetattr, tcsetattr   the terminal's modes while the window waits to close
//   sigaction              SIGINT, SIGQUIT, SIGTERM, SIGHUP restore those modes
// and the one escape sequence it writes:
//   ESC ] 2 ; title BEL    set the window title
#include "os.hpp"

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
termios saved_modes;

void restore_modes() { tcsetattr(STDIN_FILENO, TCSANOW, &saved_modes); }

// Puts the terminal's modes back, then lets the signal end the process as
// it would have.
void restore_and_reraise(int signal_number)
{
    restore_modes();
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

constexpr int ending_signals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};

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
        } else if (!(errno == EINTR || (errno == EAGAIN && await(STDOUT_FILENO, POLLOUT)))) {
            return false;
        }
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
    struct sigaction restore{};
    restore.sa_handler = restore_and_reraise;
    for (int signal_number : ending_signals) sigaction(signal_number, &restore, nullptr);
    // One key, unseen: no line editing, no echo. Interrupt keys still work.
    termios one_key = saved_modes;
    one_key.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    one_key.c_cc[VMIN] = 1;
    one_key.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &one_key);
    // The title changes only now, so a key pressed on seeing it is not echoed.
    set_window_title(title, size);
    unsigned char key;
    while (read(STDIN_FILENO, &key, 1) < 0 && errno == EINTR) {
    }
    restore_modes();
}

}  // namespace console::detail::os
