// peak_memory PROGRAM: runs PROGRAM on this process's standard streams and
// then writes its peak resident size in KiB (VmHWM, read as it exits) to
// standard error; it ends as PROGRAM did.
//
// The program runs traced, stopped as it exits to read the peak from
// /proc/PID/status: the peak that wait4 gives counts the memory of this
// process's copy before exec, and some kernels (6.18) keep the resident size
// of a process of a few dozen KiB only roughly, and give 0. In a sanitizer
// build the programs are sanitized too, and LeakSanitizer cannot run traced;
// they take megabytes, and wait4's figure serves.
#include <csignal>
#include <cstdio>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool traced = false;
#else
constexpr bool traced = true;
#endif

// Returns the VmHWM figure of /proc/PID/status in KiB, or -1.
long peak_of(pid_t pid)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/status", static_cast<int>(pid));
    std::FILE* status = std::fopen(path, "r");
    if (status == nullptr) return -1;
    long peak = -1;
    char line[256];
    while (std::fgets(line, sizeof line, status) != nullptr)
        if (std::sscanf(line, "VmHWM: %ld kB", &peak) == 1) break;
    std::fclose(status);
    return peak;
}

// ptrace takes its data argument as a pointer.
void* as_data(long value) { return reinterpret_cast<void*>(value); }

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: peak_memory PROGRAM\n", stderr);
        return 2;
    }
    const pid_t child = fork();
    if (child < 0) {
        std::perror("cannot fork");
        return 2;
    }
    if (child == 0) {
        if (traced) ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        execv(argv[1], argv + 1);
        std::perror("cannot start program");
        _exit(127);
    }
    // The first stop follows exec; then every signal is passed on, and the
    // stop as the program exits gives its peak.
    int status = 0;
    long peak = -1;
    bool first_stop = true;
    rusage usage{};
    for (;;) {
        if (wait4(child, &status, 0, &usage) != child) {
            std::perror("cannot wait for program");
            return 2;
        }
        if (!WIFSTOPPED(status)) break;
        int deliver = WSTOPSIG(status);
        if (first_stop) {
            ptrace(PTRACE_SETOPTIONS, child, nullptr, as_data(PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL));
            first_stop = false;
            deliver = 0;
        } else if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
            peak = peak_of(child);
            deliver = 0;
        }
        ptrace(PTRACE_CONT, child, nullptr, as_data(deliver));
    }
    if (!traced) peak = usage.ru_maxrss;
    std::fprintf(stderr, "%ld\n", peak);
    if (WIFSIGNALED(status)) {
        std::signal(WTERMSIG(status), SIG_DFL);
        std::raise(WTERMSIG(status));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 2;
}
