// The checker's system calls on POSIX systems (Linux first):
//   pipe2, posix_openpt                        the program's input, output and errors
//   fork, setsid, setrlimit, execve            start it, with no shell, in a session and group of
//                                              its own, with limits set before it runs
//   ppoll, read, write (non-blocking)          talk to it with a time limit
//   /proc/PID/{stat,syscall,fd,status},        whether it waits for input, how much processor
//   /proc/PID/task/TID/children (Linux)        and memory it uses, how many processes it has
//   waitid (WNOWAIT), kill(-group), wait4      end it with all it started
//
// A session never blocks the checker: its descriptors are non-blocking, what
// the input pipe cannot take yet is kept and written as the program reads,
// and standard error is drained at every step. Sessions share no mutable
// state; the process-wide settings (SIGPIPE ignored, the checker a child
// subreaper on Linux) are made once.
#include "os.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>
#if defined(__linux__)
#include <sys/prctl.h>
#endif

extern char** environ;

namespace check::os {

const char* const executable_suffix = "";

namespace {

using namespace std::chrono_literals;

// How long a turn waits between two looks at the program: short at first,
// so that a turn costs about a millisecond, then longer.
constexpr clock::duration first_step = 500us;
constexpr clock::duration last_step = 10ms;
// Where the system cannot tell that a program waits: silence this long since
// the turn began or the program last wrote (a C program's output to a pipe
// waits in its buffer, so that nothing may be heard before it reads).
constexpr clock::duration silence = 200ms;
// A terminal passes the program's text to its other side asynchronously:
// once the program waits, the text is taken until it is this long quiet.
constexpr clock::duration terminal_settle = 3ms;
constexpr clock::duration terminal_settle_most = 50ms;
// The processes a program may have at once (its own included) beyond those
// the system already runs (RLIMIT_NPROC), and the tasks its tree may hold
// before it is stopped, where no limit applies (root).
constexpr long process_margin = 256;
constexpr std::size_t task_cap = 256;

// ---- descriptors ----------------------------------------------------------

void close_fd(int& fd)
{
    if (fd >= 0) close(fd);
    fd = -1;
}

void set_non_blocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

bool make_pipe(int ends[2])
{
#if defined(__linux__)
    return pipe2(ends, O_CLOEXEC) == 0;
#else
    // Elsewhere a program started by another thread between pipe and fcntl
    // could take the ends along.
    if (pipe(ends) != 0) return false;
    fcntl(ends[0], F_SETFD, FD_CLOEXEC);
    fcntl(ends[1], F_SETFD, FD_CLOEXEC);
    return true;
#endif
}

// Opens a terminal whose output passes bytes as written (no CR added, no
// echo), both sides close-on-exec from the start, so that no program started
// by another thread meanwhile keeps its side open; false when the system
// has no terminals to give.
bool open_raw_terminal(int& master, int& slave)
{
    master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0) return false;
    char name[128];
    if (grantpt(master) != 0 || unlockpt(master) != 0 || ptsname_r(master, name, sizeof name) != 0) {
        close_fd(master);
        return false;
    }
    slave = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave < 0) {
        close_fd(master);
        return false;
    }
    termios modes{};
    if (tcgetattr(slave, &modes) == 0) {
        cfmakeraw(&modes);
        tcsetattr(slave, TCSANOW, &modes);
    }
    return true;
}

// Waits up to `wait` for one of the descriptors (those not negative) to be
// readable, or the input writable when `writing`.
void wait_for(int output, int errors, int input, bool writing, clock::duration wait)
{
    pollfd fds[3] = {{output, POLLIN, 0}, {errors, POLLIN, 0}, {writing ? input : -1, POLLOUT, 0}};
    if (wait < clock::duration::zero()) wait = clock::duration::zero();
#if defined(__linux__)
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(wait).count();
    const timespec timeout{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
    ppoll(fds, 3, &timeout, nullptr);
#else
    poll(fds, 3, static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(wait).count()));
#endif
}

// ---- files under /proc ----------------------------------------------------

// Reads a small file whole into `text`; false when it cannot be read, with
// the reason in errno.
bool read_file(const char* path, std::string& text)
{
    text.clear();
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int reason = errno;
            close(fd);
            errno = reason;
            return n == 0;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
}

// The kibibytes of the field `name` ("VmPeak:") in /proc/PID/status, or 0.
std::size_t status_kib(pid_t pid, const char* name)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/status", static_cast<int>(pid));
    std::string text;
    if (!read_file(path, text)) return 0;
    const std::size_t at = text.find(name);
    if (at == std::string::npos) return 0;
    return static_cast<std::size_t>(std::strtoull(text.c_str() + at + std::strlen(name), nullptr, 10));
}

// Fields of a /proc stat line after the name in parentheses: [0] the state,
// [11] utime, [12] stime, [13] cutime, [14] cstime.
struct stat_line {
    char state = '?';
    long long ticks = 0;  // utime + stime + cutime + cstime
};

bool read_stat(const char* path, stat_line& line)
{
    std::string text;
    if (!read_file(path, text)) return false;
    const std::size_t name_end = text.rfind(')');
    if (name_end == std::string::npos || name_end + 2 >= text.size()) return false;
    const char* p = text.c_str() + name_end + 2;
    line.state = *p;
    line.ticks = 0;
    for (int field = 0; field <= 14 && *p != '\0'; ++field) {
        char* end = nullptr;
        const long long value = std::strtoll(p, &end, 10);
        if (field >= 11) line.ticks += value;
        while (*p != '\0' && *p != ' ') ++p;
        while (*p == ' ') ++p;
    }
    return true;
}

// The system calls a task waiting for input sleeps in. The numbers are the
// build's own architecture's (x86-64: read 0, readv 19, pread64 17, poll 7,
// select 23, pselect6 270, ppoll 271, epoll_wait 232, epoll_pwait 281;
// aarch64: read 63, readv 65, pread64 67, pselect6 72, ppoll 73, epoll_pwait
// 22), the architecture the program is usually built for; a 32-bit program
// on a 64-bit system would give other numbers and is not seen waiting.
bool reads_a_descriptor(long call)
{
    switch (call) {
#if defined(SYS_read)
    case SYS_read:
#endif
#if defined(SYS_readv)
    case SYS_readv:
#endif
#if defined(SYS_pread64)
    case SYS_pread64:
#endif
#if defined(SYS_preadv)
    case SYS_preadv:
#endif
#if defined(SYS_preadv2)
    case SYS_preadv2:
#endif
        return true;
    default: return false;
    }
}

enum class waiting_call { none, poll, select, epoll };

waiting_call waits_on_descriptors(long call)
{
    switch (call) {
#if defined(SYS_poll)
    case SYS_poll:
#endif
#if defined(SYS_ppoll)
    case SYS_ppoll:
#endif
        return waiting_call::poll;
#if defined(SYS_select)
    case SYS_select:
#endif
#if defined(SYS_pselect6)
    case SYS_pselect6:
#endif
        return waiting_call::select;
#if defined(SYS_epoll_wait)
    case SYS_epoll_wait:
#endif
#if defined(SYS_epoll_pwait)
    case SYS_epoll_pwait:
#endif
#if defined(SYS_epoll_pwait2)
    case SYS_epoll_pwait2:
#endif
        return waiting_call::epoll;
    default: return waiting_call::none;
    }
}

// What /proc tells of a program and all its descendants at one moment.
struct tree {
    bool known = false;        // /proc could tell
    bool asleep = true;        // every live task sleeps
    bool reads_input = false;  // one sleeps reading the input pipe, or polling
    bool too_many = false;     // more than task_cap tasks
    long long ticks = 0;       // processor time, in clock ticks
};

// Whether descriptor `fd` of task `tid` is the input pipe, whose /proc fd
// link is `input_link`.
bool is_input(pid_t tid, unsigned long long fd, const std::string& input_link)
{
    char path[96];
    std::snprintf(path, sizeof path, "/proc/%d/fd/%llu", static_cast<int>(tid), fd);
    char link[128];
    const ssize_t n = readlink(path, link, sizeof link);
    return n > 0 && std::string_view(link, static_cast<std::size_t>(n)) == input_link;
}

// Reads `size` bytes of task `tid`'s memory at `address` (the right to read
// it is the right to read its system call); false when it cannot.
bool read_memory(pid_t tid, unsigned long long address, void* data, std::size_t size)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/mem", static_cast<int>(tid));
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const ssize_t n = pread(fd, data, size, static_cast<off_t>(address));
    close(fd);
    return n == static_cast<ssize_t>(size);
}

// Whether a task sleeping in poll, select or epoll waits on the input pipe,
// among the descriptors its arguments name; true when they cannot be read.
// (A select with no descriptors is how some programs sleep.)
bool polls_input(pid_t tid, waiting_call call, const unsigned long long (&args)[6], const std::string& input_link)
{
    if (call == waiting_call::poll) {
        const std::size_t count = std::min<unsigned long long>(args[1], 64);
        if (count == 0) return false;
        pollfd entries[64];
        if (!read_memory(tid, args[0], entries, count * sizeof(pollfd))) return true;
        for (std::size_t i = 0; i < count; ++i)
            if (entries[i].fd >= 0 && (entries[i].events & (POLLIN | POLLRDNORM)) != 0 &&
                is_input(tid, static_cast<unsigned long long>(entries[i].fd), input_link))
                return true;
        return false;
    }
    if (call == waiting_call::select) {
        constexpr std::size_t bits = 8 * sizeof(unsigned long);
        const std::size_t count = std::min<unsigned long long>(args[0], 1024);
        if (count == 0 || args[1] == 0) return false;  // no descriptors to read
        unsigned long words[1024 / bits];
        const std::size_t used = (count + bits - 1) / bits;
        if (!read_memory(tid, args[1], words, used * sizeof(unsigned long))) return true;
        for (std::size_t fd = 0; fd < count; ++fd)
            if ((words[fd / bits] >> (fd % bits) & 1) != 0 && is_input(tid, fd, input_link)) return true;
        return false;
    }
    // epoll: the descriptors it watches are in the /proc fdinfo of its own
    // ("tfd: 0 events: 19 ...").
    char path[96];
    std::snprintf(path, sizeof path, "/proc/%d/fdinfo/%llu", static_cast<int>(tid), args[0]);
    std::string text;
    if (!read_file(path, text)) return true;
    for (std::size_t at = text.find("tfd:"); at != std::string::npos; at = text.find("tfd:", at + 4)) {
        char* end = nullptr;
        const unsigned long long fd = std::strtoull(text.c_str() + at + 4, &end, 10);
        const char* events = std::strstr(end, "events:");
        if (events == nullptr) break;
        if ((std::strtoull(events + 7, nullptr, 16) & 1) != 0 && is_input(tid, fd, input_link)) return true;
    }
    return false;
}

// Whether task `tid` sleeps reading the input pipe, or waiting for it in a
// poll, select or epoll; false, with `denied` true, when the system does not
// let the checker read what it does.
bool reads_input(pid_t tid, const std::string& input_link, bool& denied)
{
    char path[96];
    std::snprintf(path, sizeof path, "/proc/%d/syscall", static_cast<int>(tid));
    std::string text;
    denied = false;
    if (!read_file(path, text)) {
        denied = errno == EACCES || errno == EPERM;
        return false;  // or it has just ended
    }
    // "NR ARG0 ... ARG5 SP PC", "running", or "-1 SP PC" outside a call.
    char* end = nullptr;
    const long call = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str()) return false;
    const waiting_call polling = waits_on_descriptors(call);
    if (polling == waiting_call::none && !reads_a_descriptor(call)) return false;
    unsigned long long args[6] = {};
    for (unsigned long long& arg : args) arg = std::strtoull(end, &end, 16);
    if (polling != waiting_call::none) return polls_input(tid, polling, args, input_link);
    return is_input(tid, args[0], input_link);
}

// Looks at the program `root` and its descendants (through
// /proc/PID/task/TID/children; the program alone where the system has no such
// file).
tree look_at(pid_t root, const std::string& input_link)
{
    tree t;
    std::vector<pid_t> processes{root};
    std::size_t tasks = 0;
    char path[96];
    std::string text;
    while (!processes.empty()) {
        const pid_t pid = processes.back();
        processes.pop_back();
        stat_line whole;
        std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
        if (!read_stat(path, whole)) {
            if (pid == root) return t;
            continue;  // it ended meanwhile
        }
        t.ticks += whole.ticks;
        std::snprintf(path, sizeof path, "/proc/%d/task", static_cast<int>(pid));
        DIR* dir = opendir(path);
        if (dir == nullptr) {
            if (pid == root) return t;
            continue;
        }
        while (const dirent* entry = readdir(dir)) {
            if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
            const auto tid = static_cast<pid_t>(std::atoi(entry->d_name));
            if (++tasks > task_cap) {
                closedir(dir);
                t.known = true;
                t.too_many = true;
                t.asleep = false;
                return t;
            }
            stat_line task = whole;
            if (tid != pid) {
                std::snprintf(path, sizeof path, "/proc/%d/task/%d/stat", static_cast<int>(pid), static_cast<int>(tid));
                if (!read_stat(path, task)) continue;
            }
            if (task.state == 'Z' || task.state == 'X') continue;
            if (task.state != 'S') {
                t.asleep = false;
            } else if (t.asleep && !t.reads_input) {
                bool denied = false;
                t.reads_input = reads_input(tid, input_link, denied);
                // The program itself must be readable; a descendant that is
                // not (a set-user-ID program) is taken as not reading.
                if (denied && pid == root) {
                    closedir(dir);
                    return t;
                }
            }
            std::snprintf(path, sizeof path, "/proc/%d/task/%d/children", static_cast<int>(pid), static_cast<int>(tid));
            if (read_file(path, text)) {
                const char* p = text.c_str();
                char* end = nullptr;
                for (long child = std::strtol(p, &end, 10); end != p; child = std::strtol(p, &end, 10)) {
                    processes.push_back(static_cast<pid_t>(child));
                    p = end;
                }
            }
        }
        closedir(dir);
    }
    t.known = true;
    return t;
}

// The processes that are this checker's children (Linux), orphans of a
// program's group among them when the checker is their subreaper.
std::vector<pid_t> own_children()
{
    std::vector<pid_t> children;
    DIR* dir = opendir("/proc/self/task");
    if (dir == nullptr) return children;
    std::string text;
    char path[96];
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
        std::snprintf(path, sizeof path, "/proc/self/task/%d/children", std::atoi(entry->d_name));
        if (!read_file(path, text)) continue;
        const char* p = text.c_str();
        char* end = nullptr;
        for (long child = std::strtol(p, &end, 10); end != p; child = std::strtol(p, &end, 10)) {
            children.push_back(static_cast<pid_t>(child));
            p = end;
        }
    }
    closedir(dir);
    return children;
}

// ---- starting -------------------------------------------------------------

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

// Finds `name` on PATH as a shell would; `error` gets the reason when it is
// nowhere.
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

// Makes `from` the descriptor `to`, open across exec.
void move_to(int from, int to)
{
    if (from == to)
        fcntl(to, F_SETFD, 0);
    else
        dup2(from, to);
}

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
    // Descriptors below 3 may be among the sources when the checker's own
    // standard streams were closed: move them out of the way first.
    int input = plan.input, output = plan.output, errors = plan.errors;
    if (input < 3) input = fcntl(input, F_DUPFD_CLOEXEC, 3);
    if (output < 3) output = fcntl(output, F_DUPFD_CLOEXEC, 3);
    if (errors < 3) errors = fcntl(errors, F_DUPFD_CLOEXEC, 3);
    move_to(input, STDIN_FILENO);
    move_to(output, STDOUT_FILENO);
    move_to(errors, STDERR_FILENO);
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
    if (plan.report > 3) syscall(SYS_close_range, 3U, static_cast<unsigned>(plan.report - 1), 0U);
    syscall(SYS_close_range, static_cast<unsigned>(plan.report + 1), ~0U, 0U);
#endif
    execve(plan.path, plan.argv, environ);
    const int failure = errno;
    while (write(plan.report, &failure, sizeof failure) < 0 && errno == EINTR) {}
    _exit(127);
}

// ---- the session ----------------------------------------------------------

class posix_session final : public session {
public:
    posix_session(pid_t pid, int input, int output, int errors, bool terminal, const session_options& options,
                  std::string input_link, std::size_t baseline_kib)
        : pid_(pid),
          input_(input),
          output_(output),
          errors_(errors),
          terminal_(terminal),
          options_(options),
          input_link_(std::move(input_link)),
          baseline_kib_(baseline_kib)
    {
#if defined(__linux__)
        watching_ = tells_waiting();
#endif
    }

    posix_session(const posix_session&) = delete;
    posix_session& operator=(const posix_session&) = delete;

    ~posix_session() override
    {
        if (!finished_) finish(clock::now());
        close_fd(input_);
        close_fd(output_);
        close_fd(errors_);
    }

    void send(std::string_view line) override
    {
        type(line);
        type("\n");
    }

    void type(std::string_view keys) override
    {
        if (input_ < 0 || closing_) return;
        pending_.append(keys);
        flush_input();
    }

    turn read(clock::time_point until) override
    {
        turn t;
        if (finished_ || (output_ < 0 && exited())) {
            t.end = written_ >= options_.output_limit ? turn_end::full : turn_end::ended;
            return t;
        }
        const auto start = clock::now();
        const long long ticks_at_start = watching_ ? look_at(pid_, input_link_).ticks : 0;
        auto step = first_step;
        auto heard_at = start;
        for (;;) {
            flush_input();
            drain_errors();
            if (take_output(t.text) > 0) {
                heard_at = clock::now();
                step = first_step;
            }
            if (written_ >= options_.output_limit) {
                t.end = turn_end::full;
                return t;
            }
            if (exited()) {
                take_last_output(t.text);
                t.end = written_ >= options_.output_limit ? turn_end::full : turn_end::ended;
                return t;
            }
            const auto now = clock::now();
            if (now >= until) {
                t.end = turn_end::timed_out;
                if (watching_) {
                    const tree last = look_at(pid_, input_link_);
                    const double used =
                        static_cast<double>(last.ticks - ticks_at_start) / static_cast<double>(sysconf(_SC_CLK_TCK));
                    // Busy: it used at least a tenth of the turn's time.
                    t.busy = used > 0 && used * 10 >= std::chrono::duration<double>(now - start).count();
                }
                return t;
            }
            if (watching_) {
                sample_memory();
                const tree now_seen = look_at(pid_, input_link_);
                if (!now_seen.known) {
                    watching_ = false;  // from now on, by silence
                } else if (now_seen.too_many) {
                    // A program that forks without end, where no process
                    // limit applies (root): its group is stopped, so that it
                    // cannot take every process number of the system, and the
                    // turn ends as a computation that would not end.
                    kill(-pid_, SIGSTOP);
                    stopped_ = true;
                    t.end = turn_end::timed_out;
                    t.busy = true;
                    return t;
                } else if (now_seen.asleep && now_seen.reads_input && input_is_empty()) {
                    settle(t.text);
                    t.end = written_ >= options_.output_limit ? turn_end::full : turn_end::waiting;
                    return t;
                }
            } else if (now - heard_at >= silence) {
                t.end = turn_end::waiting;
                return t;
            }
            auto wait = std::min(step, until - now);
            if (!watching_) wait = std::min(wait, heard_at + silence - now);
            wait_for(output_, errors_, input_, !pending_.empty(), wait);
            step = std::min(last_step, step * 3 / 2);
        }
    }

    void end_input() override
    {
        closing_ = true;
        flush_input();
    }

    bool press_key() override { return false; }

    ending finish(clock::time_point until) override
    {
        if (finished_) return ending_;
        // It ends by itself, its output and errors drained meanwhile so that
        // it never blocks on them (what it writes now is not kept).
        auto step = first_step;
        for (;;) {
            flush_input();
            drain_errors();
            discard_output();
            if (exited()) break;
            sample_memory();
            const auto now = clock::now();
            if (now >= until) break;
            wait_for(output_, errors_, input_, !pending_.empty(), std::min(step, until - now));
            step = std::min(last_step, step * 3 / 2);
        }
        const bool by_itself = exited();
        if (by_itself) {
            // What it started may still hold its output or its errors: a few
            // milliseconds for those that are ending too, even past `until`.
            const auto grace = clock::now() + 10ms;
            for (;;) {
                drain_errors();
                discard_output();
                if (output_ < 0 && errors_ < 0) break;
                const auto now = clock::now();
                if (now >= grace) {
                    ending_.left_running = true;
                    break;
                }
                wait_for(output_, errors_, -1, false, std::min<clock::duration>(1ms, grace - now));
            }
        } else {
            sample_memory();
        }
        const int status = end_group();
        // What reached standard error before the end.
        const auto last = clock::now() + 50ms;
        while (errors_ >= 0 && clock::now() < last) {
            drain_errors();
            if (errors_ >= 0) wait_for(-1, errors_, -1, false, 1ms);
        }
        close_fd(input_);
        close_fd(output_);
        close_fd(errors_);
        if (WIFSIGNALED(status)) {
            const int signal = WTERMSIG(status);
            // Ended by the checker: no crash of its own.
            ending_.crashed = !(signal == SIGKILL && !by_itself);
            ending_.code = static_cast<unsigned>(signal);
        } else if (WIFEXITED(status)) {
            ending_.code = static_cast<unsigned>(WEXITSTATUS(status));
        }
        const std::size_t limit_kib = options_.memory_limit / 1024;
        // The peak that wait4 gives counts the checker's copy before exec:
        // it tells only when the checker itself stays below the mark.
        const std::size_t mark = limit_kib / 10 * 9;
        if (limit_kib > 0)
            ending_.out_of_memory = peak_vm_kib_ >= mark || (baseline_kib_ < mark && peak_rss_kib_ >= mark);
        ending_.errors = std::move(errors_text_);
        finished_ = true;
        return ending_;
    }

private:
    // Writes what is pending, as much as the pipe takes; closes the input
    // once all is written after end_input().
    void flush_input()
    {
        while (input_ >= 0 && pending_from_ < pending_.size()) {
            const ssize_t n = write(input_, pending_.data() + pending_from_, pending_.size() - pending_from_);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
            if (n <= 0) {  // it closed its input (EPIPE): nobody reads any more
                pending_from_ = pending_.size();
                close_fd(input_);
                break;
            }
            pending_from_ += static_cast<std::size_t>(n);
        }
        // What was written is dropped once it is most of what is kept.
        if (pending_from_ == pending_.size()) {
            pending_.clear();
            pending_from_ = 0;
        } else if (pending_from_ > 65536 && pending_from_ * 2 > pending_.size()) {
            pending_.erase(0, pending_from_);
            pending_from_ = 0;
        }
        if (closing_ && pending_.empty()) close_fd(input_);
    }

    // Whether everything sent has been read: nothing kept, nothing in the pipe.
    bool input_is_empty() const
    {
        if (!pending_.empty()) return false;
        if (input_ < 0) return true;
        int unread = 0;
        return ioctl(input_, FIONREAD, &unread) == 0 && unread == 0;
    }

    // Reads what the output holds now into `text`, up to the output limit;
    // returns how much. The output is closed at its end (a terminal reports
    // the end of its last writer as EIO).
    std::size_t take_output(std::string& text)
    {
        std::size_t taken = 0;
        char buffer[65536];
        while (output_ >= 0 && written_ < options_.output_limit) {
            const std::size_t room = std::min(sizeof buffer, options_.output_limit - written_);
            const ssize_t n = ::read(output_, buffer, room);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
            if (n <= 0) {
                close_fd(output_);
                break;
            }
            text.append(buffer, static_cast<std::size_t>(n));
            written_ += static_cast<std::size_t>(n);
            taken += static_cast<std::size_t>(n);
        }
        return taken;
    }

    // Reads what the output holds now and drops it, whatever the limit.
    void discard_output()
    {
        char buffer[65536];
        while (output_ >= 0) {
            const ssize_t n = ::read(output_, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
            if (n <= 0) close_fd(output_);
        }
    }

    // Once the program has ended: all its output when nothing else holds it;
    // what is there when something it started does (not waited for).
    void take_last_output(std::string& text)
    {
        take_output(text);
        if (!terminal_) return;  // a pipe has all its writer wrote
        settle(text);
    }

    // A terminal's text reaches this side a little after the program wrote
    // it: taken until it has been quiet for a moment.
    void settle(std::string& text)
    {
        take_output(text);
        if (!terminal_) return;
        const auto most = clock::now() + terminal_settle_most;
        auto quiet_from = clock::now();
        while (output_ >= 0 && written_ < options_.output_limit) {
            const auto now = clock::now();
            if (now - quiet_from >= terminal_settle || now >= most) break;
            wait_for(output_, -1, -1, false, terminal_settle - (now - quiet_from));
            if (take_output(text) > 0) quiet_from = clock::now();
        }
    }

    // Reads what standard error holds, keeping its start.
    void drain_errors()
    {
        char buffer[65536];
        while (errors_ >= 0) {
            const ssize_t n = ::read(errors_, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
            if (n <= 0) {
                close_fd(errors_);
                return;
            }
            const std::size_t keep =
                std::min(static_cast<std::size_t>(n),
                         options_.errors_limit - std::min(options_.errors_limit, errors_text_.size()));
            errors_text_.append(buffer, keep);
        }
    }

    // Whether the program has ended, leaving it unreaped, so that its process
    // number and its group's stay its own until finish() has ended the group.
    bool exited()
    {
        if (exited_) return true;
        siginfo_t info{};
        if (waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid == pid_)
            exited_ = true;
        return exited_;
    }

    void sample_memory()
    {
#if defined(__linux__)
        if (exited_) return;
        std::size_t peak = status_kib(pid_, "VmPeak:");
        if (peak == 0) peak = status_kib(pid_, "VmSize:");
        peak_vm_kib_ = std::max(peak_vm_kib_, peak);
#endif
    }

    // Ends the group and reaps the program; returns its status. Until the
    // program is reaped its number names its group, so the group's signals
    // reach nobody else's processes; orphans of the group that became the
    // checker's own children (Linux, as subreaper) are reaped before it.
    int end_group()
    {
        kill(-pid_, SIGKILL);
        kill(pid_, SIGKILL);  // even if it left its group
        if (stopped_) kill(-pid_, SIGCONT);
#if defined(__linux__)
        // Once the program has ended, its children are the checker's: every
        // member left is then a child of the checker or a descendant of one.
        const auto most = clock::now() + 2s;
        while (!exited() && clock::now() < most) std::this_thread::sleep_for(100us);
        for (;;) {
            bool others = false;
            for (const pid_t child : own_children()) {
                if (child == pid_ || getpgid(child) != pid_) continue;
                others = true;
                waitpid(child, nullptr, WNOHANG);
            }
            if (!others || clock::now() >= most) break;
            kill(-pid_, SIGKILL);
            std::this_thread::sleep_for(200us);
        }
#endif
        int status = 0;
        rusage usage{};
        while (wait4(pid_, &status, 0, &usage) < 0 && errno == EINTR) {}
#if defined(__APPLE__)
        peak_rss_kib_ = static_cast<std::size_t>(usage.ru_maxrss) / 1024;
#else
        peak_rss_kib_ = static_cast<std::size_t>(usage.ru_maxrss);
#endif
        return status;
    }

    pid_t pid_;
    int input_;   // writing end of the program's standard input (non-blocking)
    int output_;  // reading end of its standard output: pipe or terminal
    int errors_;  // reading end of its standard error
    bool terminal_;
    session_options options_;
    std::string input_link_;  // "pipe:[INODE]", the input as /proc names it
    std::size_t baseline_kib_;

    std::string pending_;  // sent, not yet taken by the pipe from pending_from_ on
    std::size_t pending_from_ = 0;
    bool closing_ = false;     // end_input() called
    std::size_t written_ = 0;  // output taken so far, over all turns
    std::string errors_text_;
    bool watching_ = false;  // /proc tells when it waits
    bool exited_ = false;
    bool stopped_ = false;  // stopped for having too many processes
    bool finished_ = false;
    std::size_t peak_vm_kib_ = 0;
    std::size_t peak_rss_kib_ = 0;
    ending ending_;
};

}  // namespace

std::unique_ptr<session> start(const std::vector<std::string>& command, const session_options& options,
                               std::string& error)
{
    if (command.empty()) {
        error = std::strerror(ENOENT);
        return nullptr;
    }
    prepare_checker();
    int not_found = 0;
    const std::string path = find_on_path(command[0], not_found);
    if (path.empty()) {
        error = std::strerror(not_found);
        return nullptr;
    }
    std::vector<char*> argv;
    for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);

    int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1}, report[2] = {-1, -1};
    auto close_all = [&] {
        for (int* ends : {in, out, err, report}) {
            close_fd(ends[0]);
            close_fd(ends[1]);
        }
    };
    bool terminal = false;
    if (!make_pipe(in) || !make_pipe(err) || !make_pipe(report)) {
        error = std::strerror(errno);
        close_all();
        return nullptr;
    }
    if (options.console) terminal = open_raw_terminal(out[0], out[1]);
    if (!terminal && !make_pipe(out)) {
        error = std::strerror(errno);
        close_all();
        return nullptr;
    }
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
    if (pid < 0) {
        error = std::strerror(errno);
        close_all();
        return nullptr;
    }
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
        error = std::strerror(failure);
        kill(pid, SIGKILL);
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {}
        close_all();
        return nullptr;
    }
    set_non_blocking(in[1]);
    set_non_blocking(out[0]);
    set_non_blocking(err[0]);
    auto started =
        std::make_unique<posix_session>(pid, in[1], out[0], err[0], terminal, options, input_link, baseline_kib);
    return started;
}

bool tells_waiting()
{
#if defined(__linux__)
    static const bool tells = [] {
        std::string text;
        stat_line line;
        if (!read_file("/proc/self/syscall", text) || text.empty() || !read_stat("/proc/self/stat", line)) return false;
        // A program's system call is read with the right to trace it, which
        // Yama may keep from the checker: 3 for everyone, 2 without
        // CAP_SYS_PTRACE (bit 19 of CapEff).
        if (!read_file("/proc/sys/kernel/yama/ptrace_scope", text)) return true;
        const long scope = std::strtol(text.c_str(), nullptr, 10);
        if (scope >= 3) return false;
        if (scope < 2) return true;
        if (!read_file("/proc/self/status", text)) return false;
        const std::size_t at = text.find("CapEff:");
        return at != std::string::npos && (std::strtoull(text.c_str() + at + 7, nullptr, 16) >> 19 & 1) != 0;
    }();
    return tells;
#else
    return false;
#endif
}

// The checker asks nothing of a copy of itself on POSIX.
void serve_own_request() {}

std::vector<std::string> arguments(int argc, char** argv) { return {argv + 1, argv + argc}; }

bool output_is_terminal() { return isatty(STDOUT_FILENO) == 1; }

// A terminal shows UTF-8 as the locale says; nothing to prepare.
void show_utf8() {}

std::string crash_name(unsigned code) { return "segnale " + std::to_string(code); }

unsigned processors() { return std::max(1U, std::thread::hardware_concurrency()); }

void in_parallel(std::size_t count, unsigned jobs, const std::function<void(std::size_t)>& work)
{
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> threads;
    for (unsigned j = 0; j < std::max(1U, jobs); ++j)
        threads.emplace_back([&] {
            for (std::size_t i = next++; i < count; i = next++) work(i);
        });
    for (std::thread& t : threads) t.join();
}

std::vector<std::string> c_compilers()
{
    std::vector<std::string> found;
    for (const char* name : {"cc", "gcc", "clang"}) {
        int ignored = 0;
        std::string path = find_on_path(name, ignored);
        if (!path.empty()) found.push_back(std::move(path));
    }
    return found;
}

}  // namespace check::os
