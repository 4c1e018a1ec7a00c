// Starting a program on POSIX systems, with its limits:
//   fork, setsid, setrlimit, execve            with no shell, in a session and group of its own,
//                                              with limits on its memory and processes set before
//                                              it runs, and nothing of the checker's inherited
//   prctl (Linux)                              ended with the checker; the checker the subreaper of
//                                              what it starts
//   stat, open, read                           why it did not start: no such file, or a script
//                                              whose interpreter line names what is missing
#include "internal.hpp"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <string_view>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/prctl.h>
#endif

extern char** environ;

namespace check::os::detail {

std::string find_on_path(const std::string& name, int& error)
{
    if (name.find('/') != std::string::npos) return name;
    error = ENOENT;
    std::string path;
    if (const char* variable = std::getenv("PATH")) {
        path = variable;
    } else {
        path.resize(confstr(_CS_PATH, nullptr, 0));
        confstr(_CS_PATH, path.data(), path.size());
        path.resize(std::strlen(path.c_str()));
    }
    std::size_t from = 0;
    for (;;) {
        const std::size_t colon = path.find(':', from);
        const std::string_view folder =
            std::string_view(path).substr(from, colon == std::string::npos ? std::string::npos : colon - from);
        std::string candidate(folder.empty() ? std::string_view(".") : folder);
        candidate += '/';
        candidate += name;
        struct stat info {};
        if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
            if (access(candidate.c_str(), X_OK) == 0) return candidate;
            error = EACCES;
        }
        if (colon == std::string::npos) break;
        from = colon + 1;
    }
    return {};
}

namespace {

// The processes a program may have at once (its own included) beyond those
// the system already runs (RLIMIT_NPROC).
constexpr long process_margin = 256;

// The process-wide settings, made once: a program that stops reading must
// not end the checker (SIGPIPE), and on Linux the checker becomes the
// subreaper of what its programs start, so that a group's orphans become its
// children and it reaps them itself, rather than leaving them to an init
// that may not (a container's).
void prepare_checker()
{
    static std::once_flag once;
    std::call_once(once, [] {
        std::signal(SIGPIPE, SIG_IGN);
#if defined(__linux__)
        prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0);
#endif
    });
}

// The number of tasks the system runs, from /proc/loadavg ("1.0 0.5 0.2
// 1/120 7838"), an upper bound of the user's; 0 when unknown.
long tasks_running()
{
    std::string text;
    if (!read_file("/proc/loadavg", text)) return 0;
    const std::size_t slash = text.find('/');
    return slash == std::string::npos ? 0 : std::strtol(text.c_str() + slash + 1, nullptr, 10);
}

// The checker's own resident size in KiB: a child's peak (wait4) counts its
// copy of the checker before exec.
std::size_t own_resident_kib()
{
#if defined(__linux__)
    std::string text;
    if (read_file("/proc/self/statm", text)) {
        const char* p = text.c_str();
        char* end = nullptr;
        std::strtoull(p, &end, 10);
        const auto pages = std::strtoull(end, nullptr, 10);
        return static_cast<std::size_t>(pages * static_cast<unsigned long long>(sysconf(_SC_PAGESIZE)) / 1024);
    }
#endif
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
#if defined(__APPLE__)
    return static_cast<std::size_t>(usage.ru_maxrss) / 1024;
#else
    return static_cast<std::size_t>(usage.ru_maxrss);
#endif
}

// In the child, between fork and exec: only async-signal-safe calls.
struct child_plan {
    int input = -1, output = -1, errors = -1, report = -1;
    rlim_t memory = RLIM_INFINITY;
    rlim_t processes = RLIM_INFINITY;
    const char* path = nullptr;
    char* const* argv = nullptr;
};

// `fd`, or a copy of it above the standard streams (closed on exec).
int above_standard(int fd) { return fd < 3 ? fcntl(fd, F_DUPFD_CLOEXEC, 3) : fd; }

[[noreturn]] void run_child(const child_plan& plan, pid_t checker)
{
    // A group of its own, that the checker ends whole, in a session of its
    // own: no terminal of the teacher's to read (and be stopped by SIGTTIN)
    // or to write on through /dev/tty.
    if (setsid() < 0) setpgid(0, 0);
#if defined(__linux__)
    // Ended with the checker's thread that started it (Ctrl+C on the checker
    // ends a program that loops too), unless the checker is already gone.
    prctl(PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0);
    if (getppid() != checker) _exit(127);
#else
    (void)checker;
#endif
    // Descriptors below 3 may be among the sources, and the report's among
    // them, when the checker's own standard streams were closed: a pipe's
    // two ends are not always the lowest in order, as another thread may
    // close a descriptor while pipe2 takes them. Moved out of the way first,
    // so that none is lost when 0, 1 and 2 are made.
    const int input = above_standard(plan.input);
    const int output = above_standard(plan.output);
    const int errors = above_standard(plan.errors);
    const int report = above_standard(plan.report);
    dup2(input, STDIN_FILENO);  // open across exec, as dup2 makes them
    dup2(output, STDOUT_FILENO);
    dup2(errors, STDERR_FILENO);
    // Signals as a program starts with them: none ignored (the checker
    // ignores SIGPIPE), none blocked.
    struct sigaction defaults {};
    defaults.sa_handler = SIG_DFL;
    sigemptyset(&defaults.sa_mask);
    for (int signal = 1; signal < NSIG; ++signal) sigaction(signal, &defaults, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // Its limits: memory, no core files (a crash ends at once), processes.
    const rlimit memory{plan.memory, plan.memory};
    if (plan.memory != RLIM_INFINITY) setrlimit(RLIMIT_AS, &memory);
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    const rlimit processes{plan.processes, plan.processes};
    if (plan.processes != RLIM_INFINITY) setrlimit(RLIMIT_NPROC, &processes);
#if defined(__linux__) && defined(SYS_close_range)
    // Nothing else of the checker's reaches the program, even a descriptor
    // some other code opened without close-on-exec (a direct system call:
    // syscall() only passes it on).
    if (report > 3) syscall(SYS_close_range, 3U, static_cast<unsigned>(report - 1), 0U);
    syscall(SYS_close_range, static_cast<unsigned>(report + 1), ~0U, 0U);
#endif
    execve(plan.path, plan.argv, environ);
    const int failure = errno;
    while (write(report, &failure, sizeof failure) < 0 && errno == EINTR) {}
    _exit(127);
}

// The interpreter that the first line of a script names ("#!/usr/bin/python3"),
// or "" for a file that is no script.
std::string script_interpreter(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    char start[256];
    const ssize_t n = ::read(fd, start, sizeof start);
    close(fd);
    const std::string_view line(start, n > 0 ? static_cast<std::size_t>(n) : 0);
    if (!line.starts_with("#!")) return {};
    const std::size_t from = line.find_first_not_of(" \t", 2);
    if (from == std::string_view::npos) return {};
    return std::string(line.substr(from, line.find_first_of(" \t\r\n", from) - from));
}

// Says why `path`, which the system refused to run for `reason` (errno), did
// not start.
start_error why_not_started(const std::string& path, int reason)
{
    struct stat info {};
    switch (reason) {
    case ENOENT:
    case ENOTDIR:
        // The file is there, but what it needs to run is not: its script's
        // interpreter, or the loader of another system's program.
        if (path.empty() || stat(path.c_str(), &info) != 0) return {start_failure::no_such_file};
        if (std::string interpreter = script_interpreter(path); !interpreter.empty())
            return {start_failure::no_interpreter, std::move(interpreter)};
        return {start_failure::not_a_program};
    case EACCES:
    case EPERM: return {start_failure::not_executable};
    case ENOEXEC: return {start_failure::not_a_program};
    default: return {start_failure::other, std::strerror(reason)};
    }
}

}  // namespace

std::mutex& starting()
{
    static std::mutex held;
    return held;
}

}  // namespace check::os::detail

namespace check::os {

std::unique_ptr<session> start(const std::vector<std::string>& command, const session_options& options,
                               start_error& error)
{
    using namespace detail;
    if (command.empty()) {
        error = {start_failure::no_such_file};
        return nullptr;
    }
    prepare_checker();
    int not_found = 0;
    const std::string path = find_on_path(command[0], not_found);
    if (path.empty()) {
        error = why_not_started(path, not_found);
        return nullptr;
    }
    std::vector<char*> argv;
    for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);

    const std::lock_guard lock(starting());
    int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1}, report[2] = {-1, -1};
    auto close_all = [&] {
        for (int* ends : {in, out, err, report}) {
            close_fd(ends[0]);
            close_fd(ends[1]);
        }
    };
    const auto fail = [&](int reason) {
        error = {start_failure::other, std::strerror(reason)};
        close_all();
        return nullptr;
    };
    bool terminal = false;
    if (!make_pipe(in) || !make_pipe(err) || !make_pipe(report)) return fail(errno);
    if (options.console) terminal = open_raw_terminal(out[0], out[1]);
    if (!terminal && !make_pipe(out)) return fail(errno);
    struct stat input_info {};
    fstat(in[1], &input_info);
    const std::string input_link = "pipe:[" + std::to_string(input_info.st_ino) + "]";

    child_plan plan;
    plan.input = in[0];
    plan.output = out[1];
    plan.errors = err[1];
    plan.report = report[1];
    plan.path = path.c_str();
    plan.argv = argv.data();
    if (options.memory_limit > 0) plan.memory = static_cast<rlim_t>(options.memory_limit);
    // RLIMIT_NPROC counts the tasks of the user, all its programs': the
    // system's tasks now, an upper bound of the user's, and a margin, never
    // above the limit the checker has. Root is not held by it (the kernel
    // lets uid 0 fork past it): there the tree's size is watched (task_cap).
    if (const long running = tasks_running(); running > 0) {
        rlimit current{};
        getrlimit(RLIMIT_NPROC, &current);
        plan.processes = std::min(current.rlim_cur, static_cast<rlim_t>(running + process_margin));
    }
    const std::size_t baseline_kib = own_resident_kib();

    const pid_t checker = getpid();
    const pid_t pid = fork();
    if (pid < 0) return fail(errno);
    if (pid == 0) run_child(plan, checker);
    // The child has made its group before it execs or reports: once the
    // report below is read, the group exists.
    close_fd(in[0]);
    close_fd(out[1]);
    close_fd(err[1]);
    close_fd(report[1]);
    int failure = 0;
    ssize_t n = 0;
    while ((n = ::read(report[0], &failure, sizeof failure)) < 0 && errno == EINTR) {}
    close_fd(report[0]);
    if (n > 0) {
        error = why_not_started(path, failure);
        kill(pid, SIGKILL);
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {}
        close_all();
        return nullptr;
    }
    set_non_blocking(in[1]);
    set_non_blocking(out[0]);
    set_non_blocking(err[0]);
    return make_session(pid, in[1], out[0], err[0], terminal, options, input_link, baseline_kib);
}

}  // namespace check::os
