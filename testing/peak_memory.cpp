// peak_memory PROGRAM: runs PROGRAM on this process's standard streams and
// then writes its peak resident size in KiB, as wait4 gives it, to standard
// error; it ends as PROGRAM did.
//
// The program starts from a fork of this small process, not from a spawn by
// the test: a process's peak resident size counts the memory it had before
// it called exec, and a child spawned by a test would carry the whole test's.
#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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
        execv(argv[1], argv + 1);
        std::perror("cannot start program");
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child) {
        std::perror("cannot wait for program");
        return 2;
    }
    std::fprintf(stderr, "%ld\n", usage.ru_maxrss);
    if (WIFSIGNALED(status)) {
        std::signal(WTERMSIG(status), SIG_DFL);
        std::raise(WTERMSIG(status));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 2;
}
