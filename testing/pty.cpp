// Running a program on a pseudo-terminal: the test holds the master side and
// its own copy of the slave side, and learns of the program's end through a
// pidfd, so that every wait is a poll with a timeout.
#include "pty.hpp"

#include "process.hpp"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

// Starts a program on a fresh pseudo-terminal and lets a test type keys, read the screen and see
// the program end, without ever blocking past a deadline. The constructor builds argv and the
// environment before fork, so the child only sets up descriptors and signals before execve. The
// parent keeps the master, its own slave copy, an optional output pipe and a pidfd. drain is the
// one place that reads: it polls all of these together, and read_until, wait_exit and
// wait_for_raw_mode loop over it against a deadline.
extern char** environ;

namespace testing_support {
namespace {

using clock = std::chrono::steady_clock;

int milliseconds_left(clock::time_point deadline)
{
    // A deadline already passed gives 0, not a negative count, since poll treats a negative
    // timeout as waiting forever.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Returns the test's environment without the locale variables, then `extra`.
std::vector<std::string> child_environment(const std::vector<std::string>& extra)
{
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view text(*entry);
        // Only these exact prefixes are dropped: "LANGUAGE=" does not start with "LANG=", so it is
        // kept.
        if (text.starts_with("LC_ALL=") || text.starts_with("LC_CTYPE=") || text.starts_with("LANG=")) continue;
        entries.emplace_back(text);
    }
    entries.insert(entries.end(), extra.begin(), extra.end());
    return entries;
}

// The program gets the terminal and pipe only through the standard descriptors; dup2 clears this
// flag on the copies it makes.
void set_close_on_exec(int fd) { fcntl(fd, F_SETFD, FD_CLOEXEC); }

}  // namespace

pty_program::pty_program(const std::string& path, const pty_options& options)
{
    winsize size{};
    // The size is set at open time, so the program's first size query already finds 24 rows by 80
    // columns.
    size.ws_row = 24;
    size.ws_col = 80;
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
        error_ = std::string("cannot open pty: ") + std::strerror(errno);
        no_pty_ = true;
        // Resetting to -1 lets the destructor and the other members treat both ends as absent.
        master_ = slave_ = -1;
        return;
    }
    set_close_on_exec(master_);
    set_close_on_exec(slave_);
    // Taken before the program can change the modes; reset_modes puts these back.
    tcgetattr(slave_, &initial_modes_);
    int output_pipe[2] = {-1, -1};
    // On failure pid_ stays -1, so running() is false and the destructor kills nothing.
    if (options.output_on_pipe && pipe2(output_pipe, O_CLOEXEC) != 0) {
        error_ = "cannot open pipe";
        return;
    }

    // Everything the child needs is made before fork: after it, only calls
    // that are safe in a forked child.
    const std::vector<std::string> environment = child_environment(options.environment);
    std::vector<char*> envp;
    for (const std::string& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);
    std::vector<char*> argv = {const_cast<char*>(path.c_str())};
    command_ = path;
    for (const std::string& argument : options.arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
        command_ += " " + argument;
    }
    argv.push_back(nullptr);
    const char* directory = options.directory.empty() ? nullptr : options.directory.c_str();

    pid_ = fork();
    if (pid_ == 0) {
        // setsid comes first: TIOCSCTTY only works for a session leader without a controlling
        // terminal, and setsid leaves the child as one.
        setsid();
        ioctl(slave_, TIOCSCTTY, 0);
        // O_NONBLOCK belongs to the open file description, so it also holds for every standard
        // descriptor duplicated from the slave.
        if (options.nonblocking_input) fcntl(slave_, F_SETFL, fcntl(slave_, F_GETFL) | O_NONBLOCK);
        dup2(slave_, STDIN_FILENO);
        dup2(options.output_on_pipe ? output_pipe[1] : slave_, STDOUT_FILENO);
        dup2(slave_, STDERR_FILENO);
        // The signals behave as for a program started from an interactive
        // shell, whatever the test runner was started with.
        for (int signal_number : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE}) std::signal(signal_number, SIG_DFL);
        if (options.interrupt_ignored) std::signal(SIGINT, SIG_IGN);
        // 126 for a failed chdir and 127 for a failed execve tell the two apart in exit_status().
        if (directory != nullptr && chdir(directory) != 0) _exit(126);
        execve(path.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    if (options.output_on_pipe) {
        // Without its own copy of the write end, the parent sees end of file on the pipe once the
        // program closes it.
        close(output_pipe[1]);
        pipe_ = output_pipe[0];
    }
    if (pid_ < 0) {
        error_ = "cannot fork";
        return;
    }
    // The pidfd turns readable when the process ends, so drain can wait for the end in the same
    // poll as the output.
    exit_watch_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
    if (exit_watch_ < 0) error_ = "cannot open pidfd";
}

pty_program::~pty_program()
{
    if (running()) {
        kill(pid_, SIGKILL);
        // Reaping after SIGKILL leaves no zombie behind.
        reap();
    }
    for (int fd : {master_, slave_, pipe_, exit_watch_})
        if (fd >= 0) close(fd);
}

void pty_program::type(std::string_view keys)
{
    while (master_ >= 0 && !keys.empty()) {
        // The loop handles partial writes. A write blocks while the terminal's input queue is
        // full, until the program reads.
        const ssize_t sent = write(master_, keys.data(), keys.size());
        if (sent < 0 && errno != EINTR) {
            std::perror("cannot type into pty");
            return;
        }
        if (sent > 0) keys.remove_prefix(static_cast<std::size_t>(sent));
    }
}

void pty_program::reap()
{
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {}
    ended_ = true;
    if (WIFEXITED(status)) exit_status_ = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) signal_ = WTERMSIG(status);
}

// Reads whatever arrives within the timeout on the screen and the pipe, and
// notes the program's end; after the end, only what is already there.
void pty_program::drain(int timeout_ms)
{
    pollfd fds[3];
    std::string* into[3] = {};
    // The exit watch is always added last, which is why the check after the reads looks at
    // fds[count - 1].
    nfds_t count = 0;
    if (master_ >= 0) {
        fds[count] = {master_, POLLIN, 0};
        into[count++] = &screen_;
    }
    if (pipe_ >= 0) {
        fds[count] = {pipe_, POLLIN, 0};
        into[count++] = &piped_;
    }
    const bool watching = !ended_ && exit_watch_ >= 0;
    if (watching) fds[count++] = {exit_watch_, POLLIN, 0};
    // Once the program has ended, the timeout is 0, so only bytes already waiting are taken.
    if (count == 0 || poll(fds, count, ended_ ? 0 : timeout_ms) <= 0) return;
    bool read_any = false;
    for (nfds_t i = 0; i < count; ++i) {
        // POLLHUP and POLLERR also lead to a read, so a closed pipe returns 0 or an error and is
        // closed below. The pidfd has no target and is skipped.
        if (into[i] == nullptr || (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
        char chunk[4096];
        const ssize_t got = read(fds[i].fd, chunk, sizeof chunk);
        if (got > 0) {
            into[i]->append(chunk, static_cast<std::size_t>(got));
            read_any = true;
        } else if (fds[i].fd == pipe_) {
            close(pipe_);
            pipe_ = -1;
        }
    }
    // Reaping comes after the reads of the same poll, so output that arrived together with the end
    // is kept.
    if (watching && (fds[count - 1].revents & POLLIN) != 0) reap();
    // What the program wrote before it ended is already waiting: take it all.
    if (ended_ && read_any) drain(0);
}

bool pty_program::read_until(std::string_view text, std::chrono::milliseconds timeout)
{
    const auto deadline = clock::now() + timeout;
    for (;;) {
        if (screen_.find(text) != std::string::npos) return true;
        if (milliseconds_left(deadline) == 0) return false;
        // Taken before drain: if the program ends during it, the loop runs once more. That next
        // drain uses timeout 0, and the check below then makes the final decision.
        const bool was_running = running();
        drain(milliseconds_left(deadline));
        if (!was_running) return screen_.find(text) != std::string::npos;
    }
}

bool pty_program::wait_exit(std::chrono::milliseconds timeout)
{
    const auto deadline = clock::now() + timeout;
    while (running() && milliseconds_left(deadline) > 0) drain(milliseconds_left(deadline));
    // The loop may stop just as the program ends; this takes whatever is still buffered.
    if (!running()) drain(0);
    return !running();
}

bool pty_program::wait_for_raw_mode(std::chrono::milliseconds timeout)
{
    const auto deadline = clock::now() + timeout;
    termios t{};
    // ICANON set means line mode; the loop ends once the program clears it, or slave_ is missing
    // or unreadable.
    while (slave_ >= 0 && tcgetattr(slave_, &t) == 0 && (t.c_lflag & ICANON) != 0) {
        if (milliseconds_left(deadline) == 0 || !running()) return false;
        // The modes change without a sign on the screen: look again soon.
        drain(std::min(milliseconds_left(deadline), 10));
    }
    return slave_ >= 0;
}

void pty_program::hang_up()
{
    if (master_ < 0) return;
    close(master_);
    master_ = -1;
}

void pty_program::send_signal(int signal_number)
{
    if (running()) kill(pid_, signal_number);
}

void pty_program::reset_modes()
{
    // TCSANOW applies the modes at once, without waiting for output to drain.
    if (slave_ >= 0) tcsetattr(slave_, TCSANOW, &initial_modes_);
}

std::string pty_program::modes() const
{
    termios t{};
    if (slave_ < 0 || tcgetattr(slave_, &t) != 0) return "unreadable";
    std::string line = "iflag=" + std::to_string(t.c_iflag) + " oflag=" + std::to_string(t.c_oflag) +
                       " cflag=" + std::to_string(t.c_cflag) + " lflag=" + std::to_string(t.c_lflag) + " cc=";
    for (const cc_t c : t.c_cc) line += std::to_string(c) + ",";
    return line;
}

std::string pty_program::described() const
{
    constexpr std::size_t shown = 600;
    std::string text = command_ + ": ";
    if (!error_.empty())
        text += error_;
    else if (running())
        text += "still running";
    else if (signal_ != 0)
        text += "ended by signal " + std::to_string(signal_) + " (" + strsignal(signal_) + ")";
    else
        text += "exit status " + std::to_string(exit_status_);
    // A 1000-byte screen gives from = 400 and shows the last 600 bytes as "ends"; a 50-byte screen
    // gives from = 0 and is shown whole.
    const std::size_t from = screen_.size() - std::min(screen_.size(), shown);
    text += from > 0 ? "; its screen ends: \"" : "; its screen: \"";
    text += escaped(screen_.substr(from));
    return text + "\"";
}

std::string real_path(const std::string& path)
{
    char resolved[PATH_MAX];
    // When the path cannot be resolved, it is returned as given.
    return realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
}

}  // namespace testing_support
