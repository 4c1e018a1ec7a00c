// The checker's system calls on POSIX systems:
//   pipe2, openpty, tcgetattr/cfmakeraw/tcsetattr  the program's input and output
//   posix_spawnp (POSIX_SPAWN_SETPGROUP)           start it, with no shell, in a group of its own
//   poll, read, write                              talk to it with a time limit
//   waitid, kill(-group, SIGKILL), waitpid         end it with all it started
//   /proc/<pid>/stat (Linux)                       the processor time it has used
#include "os.hpp"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace check::os {

struct process::state {
    pid_t pid = -1;
    int input = -1;   // writing end of the program's standard input
    int output = -1;  // reading end of its standard output
    bool reaped = false;
    int status = 0;
};

namespace {

void close_fd(int& fd)
{
    if (fd >= 0) close(fd);
    fd = -1;
}

// Opens the pair of a terminal whose output passes bytes as written (no CR
// added, no echo); returns false when the system has no terminals to give.
bool open_raw_terminal(int& master, int& slave)
{
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return false;
    termios modes{};
    if (tcgetattr(slave, &modes) == 0) {
        cfmakeraw(&modes);
        tcsetattr(slave, TCSANOW, &modes);
    }
    fcntl(master, F_SETFD, FD_CLOEXEC);
    fcntl(slave, F_SETFD, FD_CLOEXEC);
    return true;
}

// Whether the program has ended, leaving it unreaped, so that its process
// number and its group's stay its own until finish() has ended the group.
bool has_exited(const process::state& s)
{
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(s.pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid == s.pid;
}

}  // namespace

std::vector<std::string> arguments(int argc, char** argv) { return {argv + 1, argv + argc}; }

bool output_is_terminal() { return isatty(STDOUT_FILENO) == 1; }

// A terminal shows UTF-8 as the locale says; nothing to prepare.
void show_utf8() {}

std::string crash_name(unsigned code) { return "segnale " + std::to_string(code); }

process::process(std::unique_ptr<state> s) : state_(std::move(s)) {}

std::unique_ptr<process> process::start(const std::vector<std::string>& command, bool terminal_output,
                                        std::string& error)
{
    // A program that stops reading must not end the checker.
    std::signal(SIGPIPE, SIG_IGN);
    int in[2];
    int out[2];
    if (pipe2(in, O_CLOEXEC) != 0) {
        error = std::strerror(errno);
        return nullptr;
    }
    if (!terminal_output || !open_raw_terminal(out[0], out[1])) {
        if (pipe2(out, O_CLOEXEC) != 0) {
            error = std::strerror(errno);
            close(in[0]);
            close(in[1]);
            return nullptr;
        }
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setpgroup(&attributes, 0);
    // The checker ignores SIGPIPE; the program gets the usual default.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF);

    std::vector<char*> argv;
    for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    auto s = std::make_unique<state>();
    const int failed = posix_spawnp(&s->pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(in[0]);
    close(out[1]);
    s->input = in[1];
    s->output = out[0];
    if (failed != 0) {
        error = std::strerror(failed);
        close_fd(s->input);
        close_fd(s->output);
        return nullptr;
    }
    return std::unique_ptr<process>(new process(std::move(s)));
}

process::~process()
{
    bool killed = false;
    if (!state_->reaped) finish(clock::now(), killed);
    close_fd(state_->input);
    close_fd(state_->output);
}

bool process::send(std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = write(state_->input, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

void process::close_input() { close_fd(state_->input); }

read_end process::read(std::string& out, clock::time_point until, std::size_t limit, clock::duration quiet)
{
    bool heard = false;
    for (;;) {
        if (out.size() >= limit) return read_end::full;
        if (state_->output < 0) return read_end::closed;
        const auto now = clock::now();
        if (now >= until) return read_end::deadline;
        auto wait = until - now;
        if (heard && quiet > clock::duration::zero() && quiet < wait) wait = quiet;
        pollfd ready{state_->output, POLLIN, 0};
        const int milliseconds = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(wait).count());
        const int polled = poll(&ready, 1, milliseconds);
        if (polled < 0 && errno == EINTR) continue;
        if (polled == 0) {
            if (heard && quiet > clock::duration::zero() && clock::now() < until) return read_end::quiet;
            continue;
        }
        char buffer[65536];
        const std::size_t room = std::min(sizeof buffer, limit - out.size());
        const ssize_t n = ::read(state_->output, buffer, room);
        if (n < 0 && errno == EINTR) continue;
        // A terminal reports the end of its last writer as an error (EIO).
        if (n <= 0) {
            close_fd(state_->output);
            return read_end::closed;
        }
        out.append(buffer, static_cast<std::size_t>(n));
        heard = true;
    }
}

bool process::has_ended() { return state_->reaped || has_exited(*state_); }

clock::duration process::processor_time()
{
    // Fields 14 and 15 of /proc/<pid>/stat, after the name in parentheses:
    // user and system time in clock ticks.
    std::ifstream file("/proc/" + std::to_string(state_->pid) + "/stat");
    const std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::size_t name_end = stat.rfind(')');
    if (name_end == std::string::npos) return clock::duration::zero();
    std::istringstream fields(stat.substr(name_end + 2));
    std::string field;
    long long ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i >= 14) ticks += std::stoll(field);
    const long per_second = sysconf(_SC_CLK_TCK);
    return std::chrono::duration_cast<clock::duration>(
        std::chrono::duration<double>(static_cast<double>(ticks) / static_cast<double>(per_second)));
}

ending process::finish(clock::time_point until, bool& killed)
{
    state& s = *state_;
    killed = false;
    if (!s.reaped) {
        while (!has_exited(s)) {
            if (clock::now() >= until) {
                killed = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Whatever the program started is ended with it. Until the program is
        // reaped its number still names its group, so this reaches nobody
        // else's processes.
        kill(-s.pid, SIGKILL);
        while (waitpid(s.pid, &s.status, 0) < 0 && errno == EINTR) {}
        s.reaped = true;
    }
    if (WIFSIGNALED(s.status)) return {true, static_cast<unsigned>(WTERMSIG(s.status))};
    return {false, static_cast<unsigned>(WEXITSTATUS(s.status))};
}

}  // namespace check::os
