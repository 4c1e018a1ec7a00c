/* Runs programs side by side and times them: spawn RUNS INPUT PROGRAM...
   Each round starts every program once, in turn, with standard input from
   INPUT and standard output to /dev/null, and measures the wall time from
   spawn to exit, the processor time (user and system) and the peak resident
   memory. Prints one line per program: its path, the median wall time and
   the median processor time in microseconds, and the largest peak in KiB.
   Part of the benchmark only. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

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

/* Runs one program once; returns its wall time, stores its processor time in
   *cpu_us and raises *peak_kib to its peak. */
static double run_once(const char* program, const char* input, double* cpu_us, long* peak_kib)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, input, O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    char* argv[] = {(char*)program, NULL};
    pid_t pid;
    const double start = now_us();
    if (posix_spawn(&pid, program, &actions, NULL, argv, environ) != 0) {
        perror("cannot start program");
        exit(1);
    }
    int status;
    struct rusage usage;
    if (wait4(pid, &status, 0, &usage) < 0) {
        perror("cannot wait for program");
        exit(1);
    }
    const double elapsed = now_us() - start;
    posix_spawn_file_actions_destroy(&actions);
    *cpu_us = us_of(usage.ru_utime) + us_of(usage.ru_stime);
    if (usage.ru_maxrss > *peak_kib) *peak_kib = usage.ru_maxrss;
    return elapsed;
}

int main(int argc, char** argv)
{
    if (argc < 4) {
        fprintf(stderr, "usage: spawn RUNS INPUT PROGRAM...\n");
        return 2;
    }
    const int runs = atoi(argv[1]);
    const char* input = argv[2];
    const int programs = argc - 3;
    double* times = calloc((size_t)(runs * programs), sizeof *times);
    double* cpu = calloc((size_t)(runs * programs), sizeof *cpu);
    long* peaks = calloc((size_t)programs, sizeof *peaks);
    for (int r = 0; r < runs; ++r)
        for (int p = 0; p < programs; ++p)
            times[p * runs + r] = run_once(argv[3 + p], input, &cpu[p * runs + r], &peaks[p]);
    for (int p = 0; p < programs; ++p) {
        qsort(times + p * runs, (size_t)runs, sizeof *times, by_value);
        qsort(cpu + p * runs, (size_t)runs, sizeof *cpu, by_value);
        printf("%s %.1f %.1f %ld\n", argv[3 + p], times[p * runs + runs / 2], cpu[p * runs + runs / 2], peaks[p]);
    }
    return 0;
}
