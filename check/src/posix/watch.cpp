// Watching a program on POSIX systems, through /proc (Linux):
//   /proc/PID/{stat,syscall,fd,fdinfo,mem}     whether it waits for input, how much processor
//   /proc/PID/task/TID/children                time it uses, how many processes it has
//   /proc/PID/status                           its memory
//   /proc/sys/kernel/yama/ptrace_scope         whether the checker may look at all
#include "internal.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <string_view>
#include <sys/syscall.h>
#include <unistd.h>

namespace check::os::detail {

// The tasks a program's tree may hold before it is stopped, where no
// process limit applies (root).
constexpr std::size_t task_cap = 256;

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

namespace {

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

}  // namespace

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

}  // namespace check::os::detail

namespace check::os {

bool tells_waiting()
{
#if defined(__linux__)
    static const bool tells = [] {
        using namespace detail;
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

}  // namespace check::os
