// Running a program on a pseudo-terminal, as a user at a terminal meets it:
// the test types into the terminal and reads back what the screen receives.
#pragma once

#include <testing/run_report.hpp>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>
#include <termios.h>

namespace testing_support {

struct pty_options {
    std::vector<std::string> arguments = {};  // what follows the program's name
    // "NAME=value" entries; LC_ALL, LC_CTYPE and LANG are removed from the
    // test's own environment first, so the locale is what these say.
    std::vector<std::string> environment = {};
    std::string directory = {};      // the working directory; empty for the test's own
    bool output_on_pipe = false;     // standard output on a pipe, input still on the terminal
    bool nonblocking_input = false;  // the terminal opened with O_NONBLOCK, as some callers leave it
    bool interrupt_ignored = false;  // SIGINT ignored from the start, as a caller may ask
};

// A program started on the slave side of a new pseudo-terminal, as the
// leader of its own session with the terminal as its controlling one. The
// test keeps the master and its own copy of the slave, to read the terminal's
// modes at any time.
class pty_program {
public:
    // Starts `path` (also its argv[0]) with the options' arguments; error()
    // says what failed, if anything.
    pty_program(const std::string& path, const pty_options& options = {});
    ~pty_program();
    pty_program(const pty_program&) = delete;
    pty_program& operator=(const pty_program&) = delete;

    // Returns "" when the program runs, else which system call failed.
    const std::string& error() const { return error_; }
    // Whether the failure is that no pseudo-terminal could be opened at all.
    bool no_pty() const { return no_pty_; }

    // Types the bytes into the terminal, as keys.
    void type(std::string_view keys);

    // Reads the screen until `text` shows on it; returns false when it has
    // not shown within the timeout, or the program ended without it.
    bool read_until(std::string_view text, std::chrono::milliseconds timeout = std::chrono::seconds(5));

    // Waits for the program to end, reading the screen meanwhile; returns
    // false when it still runs after the timeout.
    bool wait_exit(std::chrono::milliseconds timeout = std::chrono::seconds(5));

    // Reads the screen until the terminal has left line mode, as a program
    // that edits the typed line itself leaves it; returns false when it is
    // still in line mode after the timeout.
    bool wait_for_raw_mode(std::chrono::milliseconds timeout);

    // Closes the master side: the terminal goes away under the program.
    void hang_up();

    void send_signal(int signal_number);

    // Puts back the modes the terminal had when the program started, as a
    // shell does when it takes the terminal back from a stopped job.
    void reset_modes();

    // What the terminal received, echo included.
    const std::string& screen() const { return screen_; }
    // What the program wrote on its output pipe (with output_on_pipe).
    const std::string& piped() const { return piped_; }
    bool running() const { return pid_ > 0 && !ended_; }
    int exit_status() const { return exit_status_; }  // -1 unless it returned
    int signal() const { return signal_; }            // 0 unless a signal ended it

    // The terminal's modes now, as one line for comparing and showing.
    std::string modes() const;

private:
    void drain(int timeout_ms);
    void reap();
    // How it stands, for a failure's message.
    std::string described() const;

    termios initial_modes_{};
    std::string error_;
    bool no_pty_ = false;
    int master_ = -1;
    int slave_ = -1;
    int pipe_ = -1;
    int exit_watch_ = -1;  // a pidfd: readable once the program has ended
    pid_t pid_ = -1;
    bool ended_ = false;
    int exit_status_ = -1;
    int signal_ = 0;
    std::string screen_;
    std::string piped_;
    std::string command_;
    reported_program reported_{[this] { return described(); }};
};

// Returns the full path of the file with symbolic links resolved, as the
// system names a running program.
std::string real_path(const std::string& path);

}  // namespace testing_support

// Starts a test on a program begun on a pseudo-terminal: a test that cannot
// open one has nothing to run on and is skipped; any other failure to start
// fails it.
#define ASSERT_STARTED(program)                                    \
    do {                                                           \
        if ((program).no_pty()) GTEST_SKIP() << (program).error(); \
        ASSERT_EQ((program).error(), "");                          \
    } while (false)
