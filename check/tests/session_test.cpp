// The session with a student's program on POSIX systems (src/posix/),
// driven directly: small programs written as students write them
// (fixtures/student.c, one macro per habit or fault), and a Python script.
#include "os.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;
using check::clock;
using check::turn_end;

std::string fixture(const std::string& name) { return std::string(FIXTURES) + "/" + name; }

std::unique_ptr<check::session> start(const std::vector<std::string>& command,
                                      const check::os::session_options& options = {})
{
    check::start_error error;
    std::unique_ptr<check::session> session = check::os::start(command, options, error);
    EXPECT_NE(session, nullptr) << command[0] << ": " << error.what;
    return session;
}

check::os::session_options console()
{
    check::os::session_options options;
    options.console = true;
    return options;
}

clock::time_point in(clock::duration wait) { return clock::now() + wait; }

// Reads a turn, which must end as `end` with `text`.
void expect_turn(check::session& program, turn_end end, const std::string& text)
{
    const check::turn t = program.read(in(5s));
    EXPECT_EQ(t.end, end);
    EXPECT_EQ(t.text, text);
}

double milliseconds(clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Whether a process of the group `group` is left, zombies included.
bool group_is_left(pid_t group) { return kill(-group, 0) == 0 || errno != ESRCH; }

const char* const all_text = "Inserisci il primo numero\nInserisci il secondo numero\nLa somma e' 7\n";

// ---- dialogues ----------------------------------------------------------

// On a pipe the C library holds printf's text until the program ends: each
// turn still ends as the program waits, the text arrives at the end.
TEST(dialogue, pipe_waits_after_each_prompt_and_text_arrives_at_exit)
{
    auto program = start({fixture("student_ok")});
    ASSERT_NE(program, nullptr);
    expect_turn(*program, turn_end::waiting, "");
    program->send("3");
    expect_turn(*program, turn_end::waiting, "");
    program->send("4");
    expect_turn(*program, turn_end::ended, all_text);
    const check::ending ending = program->finish(in(5s));
    EXPECT_FALSE(ending.crashed);
    EXPECT_EQ(ending.code, 0U);
    EXPECT_FALSE(ending.out_of_memory);
    EXPECT_FALSE(ending.left_running);
    EXPECT_EQ(ending.errors, "");
}

// On a terminal printf's text goes out line by line: each prompt in its turn.
TEST(dialogue, console_shows_each_prompt_in_its_turn)
{
    auto program = start({fixture("student_ok")}, console());
    ASSERT_NE(program, nullptr);
    expect_turn(*program, turn_end::waiting, "Inserisci il primo numero\n");
    program->send("3");
    expect_turn(*program, turn_end::waiting, "Inserisci il secondo numero\n");
    program->send("4");
    expect_turn(*program, turn_end::ended, "La somma e' 7\n");
    const check::ending ending = program->finish(in(5s));
    EXPECT_FALSE(ending.crashed);
    EXPECT_EQ(ending.code, 0U);
}

// fflush(stdin) keeps what is typed on a pipe (glibc): the dialogue is the same.
TEST(dialogue, fflush_stdin_between_reads)
{
    for (const bool terminal : {false, true}) {
        check::os::session_options options;
        options.console = terminal;
        auto program = start({fixture("student_flushes_stdin")}, options);
        ASSERT_NE(program, nullptr);
        EXPECT_EQ(program->read(in(5s)).end, turn_end::waiting);
        program->send("3");
        EXPECT_EQ(program->read(in(5s)).end, turn_end::waiting);
        program->send("4");
        const check::turn t = program->read(in(5s));
        EXPECT_EQ(t.end, turn_end::ended);
        EXPECT_NE(t.text.find("La somma e' 7\n"), std::string::npos) << t.text;
        EXPECT_EQ(program->finish(in(5s)).code, 0U);
    }
}

// getchar() at the end waits again after the last line; the end of the input
// ends it, and its text arrives.
TEST(dialogue, getchar_at_end_waits_until_the_input_ends)
{
    auto program = start({fixture("student_waits_at_end")});
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(program->read(in(5s)).end, turn_end::waiting);
    program->send("3");
    EXPECT_EQ(program->read(in(5s)).end, turn_end::waiting);
    program->send("4");
    expect_turn(*program, turn_end::waiting, "");
    program->end_input();
    expect_turn(*program, turn_end::ended, all_text);
    EXPECT_EQ(program->finish(in(5s)).code, 0U);
    EXPECT_FALSE(program->press_key());
}

TEST(dialogue, getchar_at_end_on_a_console_shows_the_result_first)
{
    auto program = start({fixture("student_waits_at_end")}, console());
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(program->read(in(5s)).end, turn_end::waiting);
    program->send("3");
    EXPECT_EQ(program->read(in(5s)).end, turn_end::waiting);
    program->send("4");
    expect_turn(*program, turn_end::waiting, "La somma e' 7\n");
    program->end_input();
    expect_turn(*program, turn_end::ended, "");
}

// Lines sent before the program asks wait in the pipe; many more than a pipe
// holds are kept and written as it reads, and the end of input follows them.
TEST(dialogue, input_beyond_the_pipe_is_written_as_the_program_reads)
{
    auto program = start({fixture("student_sums_all")});
    ASSERT_NE(program, nullptr);
    const auto before = clock::now();
    for (int i = 0; i < 200000; ++i) program->send("1");
    program->end_input();
    // Never blocked: the time is the sends' own, even on a loaded machine.
    EXPECT_LT(milliseconds(clock::now() - before), 10000.0);
    const check::turn t = program->read(in(20s));
    EXPECT_EQ(t.end, turn_end::ended);
    EXPECT_EQ(t.text, "La somma e' 200000\n");
}

// A program that never reads never blocks the checker's send.
TEST(dialogue, send_never_blocks)
{
    auto program = start({fixture("student_sleeps")});
    ASSERT_NE(program, nullptr);
    const auto before = clock::now();
    const std::string line(1000, '7');
    for (int i = 0; i < 2000; ++i) program->send(line);
    EXPECT_LT(milliseconds(clock::now() - before), 1000.0);
    EXPECT_EQ(program->read(in(200ms)).end, turn_end::timed_out);
    const auto ending_started = clock::now();
    program->finish(clock::now());
    EXPECT_LT(milliseconds(clock::now() - ending_started), 1000.0);
}

// A process the program started and waits for is seen waiting in its stead.
TEST(dialogue, a_child_that_reads_is_seen_waiting)
{
    auto program = start({"sh", "-c", "cat; echo fine"});
    ASSERT_NE(program, nullptr);
    expect_turn(*program, turn_end::waiting, "");
    program->send("riga");
    expect_turn(*program, turn_end::waiting, "riga\n");
    program->end_input();
    expect_turn(*program, turn_end::ended, "fine\n");
}

// A script: its interpreter is seen waiting as a C program is.
TEST(dialogue, python_script_waits_through_its_interpreter)
{
    if (std::string(PYTHON).empty()) GTEST_SKIP() << "no python3";
    auto program = start({PYTHON, std::string(FIXTURE_SOURCES) + "/flatprice.py"});
    ASSERT_NE(program, nullptr);
    check::turn t = program->read(in(10s));
    EXPECT_EQ(t.end, turn_end::waiting);
    EXPECT_EQ(t.text, "Inserisci la grandezza dell'appartamento in mq \n");
    program->send("100");
    t = program->read(in(10s));
    EXPECT_EQ(t.end, turn_end::waiting);
    EXPECT_EQ(t.text, "Inserisci la distanza dal mare dell'appartamento in m \n");
    program->send("150");
    t = program->read(in(10s));
    EXPECT_EQ(t.end, turn_end::ended);
    EXPECT_EQ(t.text, "Il prezzo dell'appartamento è di 90000 €");
    EXPECT_EQ(program->finish(in(5s)).code, 0U);
}

// A program may wait for its input in select, poll or epoll: seen waiting
// when the input is among what it waits on, not when it only sleeps there.
TEST(dialogue, select_poll_and_epoll_on_the_input_are_waiting)
{
    if (std::string(PYTHON).empty()) GTEST_SKIP() << "no python3";
    const char* const script = "import select, sys\n"
                               "print('select', flush=True)\n"
                               "select.select([sys.stdin], [], [])\n"
                               "sys.stdin.readline()\n"
                               "print('poll', flush=True)\n"
                               "p = select.poll()\n"
                               "p.register(sys.stdin, select.POLLIN)\n"
                               "p.poll()\n"
                               "sys.stdin.readline()\n"
                               "print('epoll', flush=True)\n"
                               "e = select.epoll()\n"
                               "e.register(sys.stdin.fileno(), select.EPOLLIN)\n"
                               "e.poll()\n"
                               "sys.stdin.readline()\n"
                               "print('fine', flush=True)\n";
    auto program = start({PYTHON, "-c", script});
    ASSERT_NE(program, nullptr);
    for (const char* name : {"select", "poll", "epoll"}) {
        const check::turn t = program->read(in(10s));
        EXPECT_EQ(t.end, turn_end::waiting) << name;
        EXPECT_EQ(t.text, std::string(name) + "\n");
        program->send(name);
    }
    const check::turn t = program->read(in(10s));
    EXPECT_EQ(t.end, turn_end::ended);
    EXPECT_EQ(t.text, "fine\n");
}

TEST(dialogue, sleeping_in_select_or_poll_is_no_waiting)
{
    if (std::string(PYTHON).empty()) GTEST_SKIP() << "no python3";
    for (const char* sleep : {"select.select([], [], [], 30)", "select.poll().poll(30000)"}) {
        auto program =
            start({PYTHON, "-c", std::string("import select\nprint('aspetta', flush=True)\n") + sleep + "\n"});
        ASSERT_NE(program, nullptr);
        // Once it has started (the interpreter takes its time), one turn
        // while it sleeps.
        std::string text;
        check::turn t;
        for (int i = 0; i < 50 && text.find('\n') == std::string::npos; ++i) {
            t = program->read(in(200ms));
            text += t.text;
            EXPECT_EQ(t.end, turn_end::timed_out) << sleep;
        }
        EXPECT_EQ(text, "aspetta\n");
        t = program->read(in(500ms));
        EXPECT_EQ(t.end, turn_end::timed_out) << sleep;
        EXPECT_FALSE(t.busy) << sleep;
    }
}

// ---- how it ends ----------------------------------------------------------

// system("pause") finds no such command on Linux: the shell's complaint
// ("sh: 1: pause: not found") is in the ending's errors.
TEST(ending, system_pause_complains_on_standard_error)
{
    auto program = start({fixture("student_pauses_at_end")});
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(program->read(in(5s)).end, turn_end::waiting);
    program->send("3");
    EXPECT_EQ(program->read(in(5s)).end, turn_end::waiting);
    program->send("4");
    const check::turn t = program->read(in(5s));
    EXPECT_EQ(t.end, turn_end::ended);
    EXPECT_EQ(t.text, all_text);
    const check::ending ending = program->finish(in(5s));
    EXPECT_EQ(ending.code, 0U);
    EXPECT_NE(ending.errors.find("pause: "), std::string::npos) << ending.errors;
}

TEST(ending, a_loop_times_out_busy)
{
    auto program = start({fixture("student_loops")});
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(program->read(in(5s)).end, turn_end::waiting);
    program->send("ciao");
    const auto before = clock::now();
    const check::turn t = program->read(in(600ms));
    EXPECT_EQ(t.end, turn_end::timed_out);
    EXPECT_TRUE(t.busy);
    EXPECT_GE(milliseconds(clock::now() - before), 590.0);
    // Ended by the checker: no crash, the signal as its code.
    const check::ending ending = program->finish(clock::now());
    EXPECT_FALSE(ending.crashed);
    EXPECT_EQ(ending.code, 9U);
    EXPECT_FALSE(ending.out_of_memory);
}

TEST(ending, a_sleep_times_out_idle)
{
    auto program = start({fixture("student_sleeps")});
    ASSERT_NE(program, nullptr);
    const check::turn t = program->read(in(600ms));
    EXPECT_EQ(t.end, turn_end::timed_out);
    EXPECT_FALSE(t.busy);
    const check::ending ending = program->finish(clock::now());
    EXPECT_FALSE(ending.crashed);
}

TEST(ending, a_crash_is_signal_11)
{
    auto program = start({fixture("student_crashes")});
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(program->read(in(5s)).end, turn_end::waiting);
    program->send("3");
    EXPECT_EQ(program->read(in(5s)).end, turn_end::ended);
    const check::ending ending = program->finish(in(5s));
    EXPECT_TRUE(ending.crashed);
    EXPECT_EQ(ending.code, 11U);
    EXPECT_EQ(check::os::crash_name(ending.code), "segnale 11");
    EXPECT_FALSE(ending.out_of_memory);
}

TEST(ending, a_growing_table_runs_out_of_memory)
{
    check::os::session_options options;
    options.memory_limit = std::size_t{64} << 20;
    auto program = start({fixture("student_grows")}, options);
    ASSERT_NE(program, nullptr);
    const check::turn t = program->read(in(10s));
    EXPECT_EQ(t.end, turn_end::ended);
    const check::ending ending = program->finish(in(5s));
    EXPECT_TRUE(ending.out_of_memory);
    EXPECT_TRUE(ending.crashed);
    EXPECT_EQ(ending.code, 11U);
}

// A child holding the output: the turn ends as the program does, without
// waiting for the child, and finish() tells, ending the child too.
TEST(ending, a_child_left_running_is_told_and_ended)
{
    for (const bool terminal : {false, true}) {
        check::os::session_options options;
        options.console = terminal;
        auto program = start({fixture("student_leaves_a_child")}, options);
        ASSERT_NE(program, nullptr);
        const auto before = clock::now();
        const check::turn t = program->read(in(5s));
        EXPECT_EQ(t.end, turn_end::ended);
        EXPECT_EQ(t.text, "ho lasciato un figlio\n");
        const check::ending ending = program->finish(in(5s));
        EXPECT_LT(milliseconds(clock::now() - before), 1000.0);
        EXPECT_TRUE(ending.left_running);
        EXPECT_FALSE(ending.crashed);
        const pid_t child = static_cast<pid_t>(std::atoi(ending.errors.c_str()));
        ASSERT_GT(child, 0) << ending.errors;
        EXPECT_TRUE(kill(child, 0) != 0 && errno == ESRCH) << "child " << child << " still there";
    }
}

// A program that forks in a loop: everything it started ends with it, and the
// checker goes on. (A limited number of forks, so that a failure here as
// root cannot take the system's process numbers.)
TEST(ending, forks_in_a_loop_end_with_the_program)
{
    const auto before = clock::now();
    pid_t group = 0;
    {
        auto program = start({fixture("student_forks"), "3000"});
        ASSERT_NE(program, nullptr);
        const check::turn t = program->read(in(3s));
        EXPECT_EQ(t.end, turn_end::timed_out);
        const check::ending ending = program->finish(clock::now());
        group = static_cast<pid_t>(std::atoi(ending.errors.c_str()));
        ASSERT_GT(group, 0) << ending.errors;
        EXPECT_FALSE(group_is_left(group)) << "group " << group;
    }
    const double took = milliseconds(clock::now() - before);
    std::printf("[ timing   ] a program forking in a loop, started, ended and reaped in %.1f ms\n", took);
    EXPECT_LT(took, 5000.0);
    // The checker goes on.
    auto next = start({fixture("student_ok")});
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->read(in(5s)).end, turn_end::waiting);
}

TEST(limits, output_stops_at_its_limit)
{
    check::os::session_options options;
    options.output_limit = 100000;
    auto program = start({fixture("student_floods")}, options);
    ASSERT_NE(program, nullptr);
    check::turn t = program->read(in(5s));
    EXPECT_EQ(t.end, turn_end::full);
    EXPECT_EQ(t.text.size(), 100000U);
    expect_turn(*program, turn_end::full, "");
    program->finish(clock::now());
}

// Standard error is drained at every step, whatever its size, and its start
// is kept.
TEST(limits, standard_error_never_blocks_and_its_start_is_kept)
{
    check::os::session_options options;
    options.errors_limit = 100;
    auto program = start({fixture("student_shouts")}, options);
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(program->read(in(5s)).end, turn_end::waiting);
    program->send("3");
    program->send("4");
    const check::turn t = program->read(in(5s));
    EXPECT_EQ(t.end, turn_end::ended);
    EXPECT_EQ(t.text, all_text);
    const check::ending ending = program->finish(in(5s));
    EXPECT_EQ(ending.errors.size(), 100U);
    EXPECT_EQ(ending.errors.substr(0, 30), "debug: i=00000\ndebug: i=00001\n");
}

// ---- starting ---------------------------------------------------------------

// Why a program did not start, each reason told apart: verdicts.cpp words
// them for the teacher.
TEST(start, a_program_that_cannot_start_says_why)
{
    using check::start_failure;
    const std::string folder = testing::TempDir() + "session_start_" + std::to_string(getpid());
    std::filesystem::create_directories(folder);
    const auto executable = [&](const std::string& name, const std::string& text) {
        const std::string path = folder + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        return path;
    };
    struct row {
        std::string program;
        start_failure kind;
        std::string what;
    };
    const row rows[] = {
        {fixture("no_such_program"), start_failure::no_such_file, ""},
        {"quaderno-no-such-program", start_failure::no_such_file, ""},
        // A source file is no program: it may not be run.
        {std::string(FIXTURE_SOURCES) + "/student.c", start_failure::not_executable, ""},
        {executable("script", "#!/usr/bin/quaderno-no-such-interpreter -u\nprint(1)\n"), start_failure::no_interpreter,
         "/usr/bin/quaderno-no-such-interpreter"},
        // A Windows program, as a student brings it from school.
        {executable("somma.exe", std::string("MZ\x90\0\x03\0\0\0", 8)), start_failure::not_a_program, ""},
    };
    for (const row& r : rows) {
        check::start_error error;
        EXPECT_EQ(check::os::start({r.program}, {}, error), nullptr) << r.program;
        EXPECT_EQ(error.kind, r.kind) << r.program << ": " << error.what;
        EXPECT_EQ(error.what, r.what) << r.program;
    }
    std::filesystem::remove_all(folder);
}

TEST(start, a_name_is_found_on_path_and_gets_its_arguments)
{
    auto program = start({"sh", "-c", "echo \"$0 $1\"", "uno", "due tre"});
    ASSERT_NE(program, nullptr);
    const check::turn t = program->read(in(5s));
    EXPECT_EQ(t.end, turn_end::ended);
    EXPECT_EQ(t.text, "uno due tre\n");
    const check::ending ending = program->finish(in(5s));
    EXPECT_EQ(ending.code, 0U);
}

TEST(start, exit_status_is_its_code)
{
    auto program = start({"sh", "-c", "exit 3"});
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(program->read(in(5s)).end, turn_end::ended);
    const check::ending ending = program->finish(in(5s));
    EXPECT_FALSE(ending.crashed);
    EXPECT_EQ(ending.code, 3U);
}

// A program is given the usual SIGPIPE, which the checker ignores.
TEST(start, the_program_gets_the_default_sigpipe)
{
    auto program = start({"sh", "-c", "kill -PIPE $$"});
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(program->read(in(5s)).end, turn_end::ended);
    const check::ending ending = program->finish(in(5s));
    EXPECT_TRUE(ending.crashed);
    EXPECT_EQ(ending.code, static_cast<unsigned>(SIGPIPE));
}

// ---- the system -------------------------------------------------------------

TEST(system, names_counts_and_compilers)
{
    EXPECT_EQ(check::os::crash_name(11), "segnale 11");
    EXPECT_GE(check::os::processors(), 1U);
    EXPECT_STREQ(check::os::executable_suffix, "");
    for (const check::language language : {check::language::c, check::language::cpp})
        for (const std::string& compiler : check::os::compilers(language)) {
            EXPECT_EQ(compiler.front(), '/') << compiler;
            EXPECT_EQ(access(compiler.c_str(), X_OK), 0) << compiler;
        }
    char name[] = "quaderno-check";
    char first[] = "boxkind";
    char* argv[] = {name, first, nullptr};
    EXPECT_EQ(check::os::arguments(2, argv), std::vector<std::string>{"boxkind"});
#if defined(__linux__)
    EXPECT_TRUE(check::os::tells_waiting());
#endif
}

// ---- time and threads ---------------------------------------------------------

// How long a turn takes: ten numbers asked and typed, on a pipe and on a
// terminal, written to the test's log.
TEST(timing, ten_turns_take_a_few_milliseconds_each)
{
    for (const bool terminal : {false, true}) {
        check::os::session_options options;
        options.console = terminal;
        auto program = start({fixture("student_ten_turns")}, options);
        ASSERT_NE(program, nullptr);
        ASSERT_EQ(program->read(in(5s)).end, turn_end::waiting);
        const auto before = clock::now();
        check::turn t;
        for (int i = 1; i <= 10; ++i) {
            program->send(std::to_string(i));
            t = program->read(in(5s));
            ASSERT_EQ(t.end, i < 10 ? turn_end::waiting : turn_end::ended) << "turn " << i;
        }
        const double each = milliseconds(clock::now() - before) / 10;
        EXPECT_NE(t.text.find("La somma e' 55\n"), std::string::npos) << t.text;
        std::printf("[ timing   ] %s: %.2f ms a turn over 10 turns\n", terminal ? "terminal" : "pipe", each);
        EXPECT_LT(each, 50.0);
        program->finish(in(5s));
    }
}

// Several sessions at once, from threads, as the class mode runs them.
TEST(threads, sessions_run_at_once)
{
    std::atomic<int> right{0};
    std::vector<std::thread> threads;
    for (int n = 0; n < 8; ++n)
        threads.emplace_back([&right, n] {
            check::os::session_options options;
            options.console = n % 2 == 1;
            check::start_error error;
            auto program = check::os::start({fixture("student_ten_turns")}, options, error);
            if (program == nullptr || program->read(clock::now() + 10s).end != turn_end::waiting) return;
            check::turn t;
            for (int i = 1; i <= 10; ++i) {
                program->send(std::to_string(n));
                t = program->read(clock::now() + 10s);
            }
            const check::ending ending = program->finish(clock::now() + 5s);
            if (t.end == turn_end::ended &&
                t.text.find("La somma e' " + std::to_string(10 * n) + "\n") != std::string::npos && ending.code == 0)
                ++right;
        });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(right.load(), 8);
}

// With the checker's standard input closed (as a test harness or a service
// starts it), descriptor 0 is the first free one: taken and given back all
// the time by the other threads' looks at /proc. A pipe that the checker
// makes meanwhile may get 0 for its second end; each program must still
// have its own input, output and errors.
TEST(threads, streams_stay_the_programs_while_other_threads_take_descriptor_0)
{
    const int saved_input = dup(STDIN_FILENO);
    ASSERT_GE(saved_input, 0);
    close(STDIN_FILENO);
    std::atomic<bool> done{false};
    std::thread opener([&done] {
        while (!done)
            if (const int fd = open("/dev/null", O_RDONLY | O_CLOEXEC); fd >= 0) close(fd);
    });
    int right = 0;
    constexpr int runs = 400;
    for (int n = 0; n < runs; ++n) {
        check::start_error error;
        auto program = check::os::start({fixture("student_ok")}, {}, error);
        if (program == nullptr) continue;
        program->send("3");
        program->send("4");
        program->end_input();
        check::turn t = program->read(clock::now() + 10s);
        std::string text = t.text;
        while (t.end == turn_end::waiting) {
            t = program->read(clock::now() + 10s);
            text += t.text;
        }
        if (text == all_text && program->finish(clock::now() + 5s).code == 0) ++right;
    }
    done = true;
    opener.join();
    dup2(saved_input, STDIN_FILENO);
    close(saved_input);
    EXPECT_EQ(right, runs);
}

}  // namespace
