/* Runs commands side by side and measures them:

       spawn RUNS INPUT OUTPUT COMMAND [-- COMMAND]...

   A COMMAND is a program file and its arguments: a program alone, or a
   launcher and the program it runs. Each of RUNS rounds starts every
   command once, in turn, with standard input from INPUT and standard output
   to OUTPUT (/dev/null, or a file it empties first), and measures the wall time from spawn to exit and the
   processor time (user and system). Then each command runs once more,
   traced, for its peak resident memory as the kernel keeps it (VmHWM), read
   as it exits: the peak that wait4 gives would count the memory of this
   process, which the child shares until it starts the program.

   Prints one line per command, in order: the median wall time and the
   median processor time in microseconds (0 when RUNS is 0) and the peak in
   KiB. Part of the benchmark only. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdbool.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

static void fail(const char* what)
{
    perror(what);
    exit(1);
}

static double now_us(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec * 1e6 + (double)t.tv_nsec / 1e3;
}

static int by_value(const void* a, const void* b)
{
    const double x = *(const double*)a, y = *(const double*)b;
    return (x > y) - (x < y);
}

static double us_of(struct timeval t) { return (double)t.tv_sec * 1e6 + (double)t.tv_usec; }

/* Runs a command once; returns its wall time and stores its processor time
   in *cpu_us. */
static double run_once(char** command, const char* input, const char* output, double* cpu_us)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, input, O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, output, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid;
    const double start = now_us();
    if (posix_spawn(&pid, command[0], &actions, NULL, command, environ) != 0) fail("cannot start program");
    int status;
    struct rusage usage;
    if (wait4(pid, &status, 0, &usage) < 0) fail("cannot wait for program");
    const double elapsed = now_us() - start;
    posix_spawn_file_actions_destroy(&actions);
    *cpu_us = us_of(usage.ru_utime) + us_of(usage.ru_stime);
    return elapsed;
}

/* Returns the VmHWM line's figure from /proc/PID/status, in KiB. */
static long peak_of(pid_t pid)
{
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/status", (int)pid);
    FILE* status = fopen(path, "r");
    if (status == NULL) fail("cannot read the program's status");
    char line[256];
    long peak = -1;
    while (fgets(line, sizeof line, status) != NULL)
        if (sscanf(line, "VmHWM: %ld kB", &peak) == 1) break;
    fclose(status);
    return peak;
}

/* Runs a command once under ptrace, stopping it as it exits to read its
   peak resident memory; returns that peak in KiB. */
static long traced_peak(char** command, const char* input, const char* output)
{
    const pid_t pid = fork();
    if (pid < 0) fail("cannot fork");
    if (pid == 0) {
        const int in = open(input, O_RDONLY);
        const int out = open(output, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0) _exit(127);
        ptrace(PTRACE_TRACEME, 0, NULL, NULL);
        execv(command[0], command);
        _exit(127);
    }
    long peak = -1;
    int status;
    bool options_set = false;
    while (waitpid(pid, &status, 0) == pid && WIFSTOPPED(status)) {
        int deliver = WSTOPSIG(status);
        if (!options_set) { /* the stop after the first exec */
            ptrace(PTRACE_SETOPTIONS, pid, NULL, (void*)(long)(PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL));
            options_set = true;
        }
        if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) peak = peak_of(pid);
        if (deliver == SIGTRAP) deliver = 0;
        ptrace(PTRACE_CONT, pid, NULL, (void*)(long)deliver);
    }
    return peak;
}

int main(int argc, char** argv)
{
    if (argc < 5) {
        fprintf(stderr, "usage: spawn RUNS INPUT OUTPUT COMMAND [-- COMMAND]...\n");
        return 2;
    }
    const int runs = atoi(argv[1]);
    const char* input = argv[2];
    const char* output = argv[3];
    /* Each command ends where the next "--" is, which becomes its null. */
    char** commands[64];
    int count = 0;
    commands[count++] = argv + 4;
    for (int i = 4; i < argc && count < 64; ++i) {
        if (strcmp(argv[i], "--") == 0) {
            argv[i] = NULL;
            commands[count++] = argv + i + 1;
        }
    }
    double* times = calloc((size_t)(runs * count) + 1, sizeof *times);
    double* cpu = calloc((size_t)(runs * count) + 1, sizeof *cpu);
    for (int r = 0; r < runs; ++r)
        for (int c = 0; c < count; ++c) times[c * runs + r] = run_once(commands[c], input, output, &cpu[c * runs + r]);
    for (int c = 0; c < count; ++c) {
        const long peak = traced_peak(commands[c], input, output);
        double wall = 0, processor = 0;
        if (runs > 0) {
            qsort(times + c * runs, (size_t)runs, sizeof *times, by_value);
            qsort(cpu + c * runs, (size_t)runs, sizeof *cpu, by_value);
            wall = times[c * runs + runs / 2];
            processor = cpu[c * runs + runs / 2];
        }
        printf("%.1f %.1f %ld\n", wall, processor, peak);
    }
    return 0;
}
