// quaderno-check's sessions on Windows (check/src/windows/) under Wine:
// session_probe.exe talks to a student's sum in C through them, one habit of
// Windows programs each (fixtures/windows_habits.c), and prints every turn and
// how the program ended. Wine's pipes do not tell when a program waits (the
// system's own look at a pipe's quota), and its pseudo-console gives a
// program no standard handles, so here the turns end on the program's
// silence and a game runs on pipes; what Windows alone does (a job's limits
// on memory and processes) is checked where Wine shows it.
#include <testing/process.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;

const std::string launcher = WINE_LAUNCHER;

// Returns the name Windows gives a file of this system under Wine: drive Z:
// is the root.
std::string windows_path(const std::string& path)
{
    std::string name = "Z:" + std::filesystem::weakly_canonical(path).string();
    std::replace(name.begin(), name.end(), '/', '\\');
    return name;
}

std::string test_program(const std::string& name)
{
    return windows_path(std::string(WINDOWS_TEST_PROGRAMS) + "/" + name + ".exe");
}

struct turn {
    std::string end;
    bool busy = false;
    long ms = 0;
    std::string text;  // escaped as the probe prints it: \r, \n, \xHH
};

struct outcome {
    bool tells = false;
    std::vector<turn> turns;
    std::vector<std::string> keys;  // "0" or "1" for each key pressed
    std::string ending;             // what follows "ending "
    std::string printed;            // all the probe printed, for messages
};

// Reads a field "name=value" of a probe's line; a quoted value ends at its
// closing quote.
std::string field(const std::string& line, const std::string& name)
{
    const std::size_t at = line.find(" " + name + "=");
    if (at == std::string::npos) return "";
    const std::size_t start = at + name.size() + 2;
    if (line[start] == '"') return line.substr(start + 1, line.rfind('"') - start - 1);
    return line.substr(start, line.find(' ', start) - start);
}

// Runs the habit's program through the probe, with the script on its
// input; one outcome for each session the options ask for.
std::vector<outcome> probes(const std::string& habit, const std::string& script, std::vector<std::string> options)
{
    options.insert(options.begin(), test_program("session_probe"));
    options.push_back(test_program("windows_habits_" + habit));
    std::size_t sent = 0;
    const testing_support::input_stream input = [&](char* buffer, std::size_t size) {
        const std::size_t n = std::min(size, script.size() - sent);
        std::copy_n(script.data() + sent, n, buffer);
        sent += n;
        return n;
    };
    testing_support::run_options run;
    run.arguments = options;
    run.timeout = 60s;
    const testing_support::run_result result = testing_support::run_streaming(launcher, input, run);
    std::vector<outcome> out(1);
    std::istringstream lines(result.output);
    for (std::string line; std::getline(lines, line);) {
        // The probe's own output is in text mode, with CR LF line ends.
        if (line.ends_with('\r')) line.pop_back();
        if (line == "session" && !out.back().printed.empty()) out.emplace_back();
        out.back().printed += line + "\n";
        if (line.starts_with("tells ")) out.back().tells = line == "tells 1";
        if (line.starts_with("turn ")) {
            const std::string ms = field(line, "ms");
            out.back().turns.push_back({line.substr(5, line.find(' ', 5) - 5), field(line, "busy") == "1",
                                        ms.empty() ? 0L : std::stol(ms), field(line, "text")});
        }
        if (line.starts_with("key ")) out.back().keys.push_back(line.substr(4));
        if (line.starts_with("ending ")) out.back().ending = line.substr(7);
    }
    out.back().printed += result.errors;
    return out;
}

outcome probe(const std::string& habit, const std::string& script, std::vector<std::string> options = {})
{
    return probes(habit, script, std::move(options)).front();
}

// Counts the processes running the habit's program, by their command lines.
int running(const std::string& habit)
{
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream file(entry.path() / "cmdline");
        const std::string line((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        if (line.find("windows_habits_" + habit + ".exe") != std::string::npos) ++count;
    }
    return count;
}

// Waits until none runs: Wine ends a job's processes a moment after it is told.
bool none_left(const std::string& habit)
{
    for (int i = 0; i < 150 && running(habit) > 0; ++i) std::this_thread::sleep_for(100ms);
    return running(habit) == 0;
}

const std::string dialogue = "read\nsend 2\nread\nsend 3\nread\n";
const std::string first_prompt = "introduci il primo numero\\r\\n";
const std::string second_prompt = "introduci il secondo numero\\r\\n";
const std::string sum = "la somma e' 5\\r\\n";
const std::string errors = "errors=\"somma di 2 e 3\\r\\n\"";

void expect_turn(const outcome& run, std::size_t index, const std::string& end, const std::string& text)
{
    ASSERT_LT(index, run.turns.size()) << run.printed;
    EXPECT_EQ(run.turns[index].end, end) << "turn " << index << "\n" << run.printed;
    EXPECT_EQ(run.turns[index].text, text) << "turn " << index << "\n" << run.printed;
}

// One line at a time, each turn ending as the program waits for the next:
// fflush(stdin) between reads then has nothing to throw away, and a void
// main's -1 is a status, not an exception.
TEST(windows_session, a_dialogue_goes_line_by_line_whatever_the_habit)
{
    struct habit {
        std::string name;
        std::string code;
    };
    for (const habit& each :
         {habit{"plain", "0x00000000"}, habit{"fflush_stdin", "0x00000000"}, habit{"void_main", "0xFFFFFFFF"}}) {
        SCOPED_TRACE(each.name);
        const outcome run = probe(each.name, dialogue + "finish\n");
        expect_turn(run, 0, "waiting", first_prompt);
        expect_turn(run, 1, "waiting", second_prompt);
        expect_turn(run, 2, "ended", sum);
        EXPECT_EQ(run.ending, "crashed=0 code=" + each.code + " out_of_memory=0 left_running=0 " + errors);
    }
}

// Sessions run at once from threads, as for a class: each program inherits
// its own pipes alone, so each ends its own dialogue and lets its output go
// while the others, which answer later, still run.
TEST(windows_session, sessions_at_once_keep_to_their_own_program)
{
    const std::vector<outcome> runs =
        probes("plain", dialogue + "finish\n", {"--sessions", "4", "--stagger", "300", "--timeout", "4000"});
    ASSERT_EQ(runs.size(), 4u) << runs.front().printed;
    for (const outcome& run : runs) {
        expect_turn(run, 0, "waiting", first_prompt);
        expect_turn(run, 1, "waiting", second_prompt);
        expect_turn(run, 2, "ended", sum);
        EXPECT_EQ(run.ending, "crashed=0 code=0x00000000 out_of_memory=0 left_running=0 " + errors) << run.printed;
    }
}

// A turn ends the moment the program waits where the system tells it, and
// after its silence (200 ms) where it cannot, as under Wine.
TEST(windows_session, a_turn_ends_as_soon_as_the_program_is_seen_waiting)
{
    const outcome run = probe("plain", dialogue + "finish\n");
    ASSERT_EQ(run.turns.size(), 3u) << run.printed;
    const turn& second = run.turns[1];
    EXPECT_EQ(second.end, "waiting");
    if (run.tells) {
        EXPECT_LT(second.ms, 100) << run.printed;
    } else {
        EXPECT_GE(second.ms, 200) << run.printed;
        EXPECT_LT(second.ms, 1000) << run.printed;
    }
    // Once it has ended, its last words need no waiting.
    EXPECT_LT(run.turns[2].ms, 100) << run.printed;
}

// A program that takes a while to start is not yet waiting: its first
// turn has its first words, even where only its silence could tell.
TEST(windows_session, a_slow_start_is_not_a_wait)
{
    const outcome run = probe("slow_start", dialogue + "finish\n");
    expect_turn(run, 0, "waiting", first_prompt);
    expect_turn(run, 1, "waiting", second_prompt);
}

// system("pause") at the end waits for input like any read: the end of the
// input lets it go, and the program ends by itself. Its prompt may come in
// either turn: under Wine the command's start can be a silence long enough
// to end a turn.
TEST(windows_session, pause_at_the_end_ends_with_the_input)
{
    const outcome run = probe("pause", dialogue + "key\nend\nread\nfinish\n");
    ASSERT_EQ(run.turns.size(), 4u) << run.printed;
    EXPECT_EQ(run.turns[2].end, "waiting") << run.printed;
    EXPECT_TRUE(run.turns[2].text.starts_with(sum)) << run.printed;
    EXPECT_GT(run.turns[2].text.size() + run.turns[3].text.size(), sum.size()) << "pause says what it waits for\n"
                                                                               << run.printed;
    EXPECT_EQ(run.keys, std::vector<std::string>{"0"}) << "a pipe takes no key";
    EXPECT_EQ(run.turns[3].end, "ended") << run.printed;
    EXPECT_EQ(run.ending, "crashed=0 code=0x00000000 out_of_memory=0 left_running=0 " + errors);
}

// getch() reads the console, never the pipe: off a pseudo-console no key
// reaches it, and it is ended at the time limit, not taken for a crash.
TEST(windows_session, getch_off_a_console_waits_until_it_is_ended)
{
    const outcome run = probe("getch", dialogue + "key\nend\nread\nfinish\n", {"--timeout", "1000"});
    ASSERT_EQ(run.turns.size(), 4u) << run.printed;
    expect_turn(run, 2, "waiting", sum);
    EXPECT_EQ(run.keys, std::vector<std::string>{"0"});
    expect_turn(run, 3, "timed_out", "");
    EXPECT_TRUE(run.ending.starts_with("crashed=0 ")) << run.printed;
}

// A program that stops reading cannot hold the checker: what its input
// cannot take is given up after a while.
TEST(windows_session, a_program_that_stops_reading_never_holds_the_checker)
{
    const outcome run =
        probe("getch", dialogue + "send " + std::string(200000, '7') + "\nread\nfinish\n", {"--timeout", "1000"});
    ASSERT_EQ(run.turns.size(), 4u) << run.printed;
    // Where the pipe cannot tell, a silent program is taken as waiting.
    expect_turn(run, 3, run.tells ? "timed_out" : "waiting", "");
    EXPECT_TRUE(run.ending.starts_with("crashed=0 ")) << run.printed;
}

// A flood ends the turn at the output limit, and only the start of what it
// writes to its errors is kept, which are read all along so that it never
// blocks on them.
TEST(windows_session, a_flood_reaches_the_output_limit)
{
    const outcome run = probe("floods", "read\nread\nfinish\n", {"--output", "100000"});
    ASSERT_EQ(run.turns.size(), 2u) << run.printed;
    EXPECT_EQ(run.turns[0].end, "full");
    EXPECT_EQ(run.turns[0].text.size(), 100000u);
    EXPECT_TRUE(run.turns[0].text.starts_with("introduci introduci "));
    expect_turn(run, 1, "full", "");
    EXPECT_EQ(field(run.ending, "errors").size(), 4096u) << run.printed;
}

// (Wine's debugger may add its report of the crash to the program's output.)
TEST(windows_session, an_access_violation_is_a_crash)
{
    const outcome run = probe("crashes", "read\nfinish\n");
    ASSERT_EQ(run.turns.size(), 1u) << run.printed;
    EXPECT_TRUE(run.turns[0].text.starts_with(first_prompt)) << run.printed;
    EXPECT_TRUE(run.ending.starts_with("crashed=1 code=0xC0000005 out_of_memory=0 left_running=0 ")) << run.printed;
}

// Windows stops the program at the job's limit; Wine does not, but the
// program's own peak shows it went past.
TEST(windows_session, memory_beyond_the_limit_is_reported)
{
    const outcome run = probe("allocates", "read\nfinish\n", {"--memory", "32"});
    EXPECT_NE(run.ending.find(" out_of_memory=1 "), std::string::npos) << run.printed;
    EXPECT_EQ(run.ending.find("crashed=1"), std::string::npos) << run.printed;
}

// All it started ends with it; Windows also stops it at 64 processes, where
// Wine lets it reach the fixture's own 100.
TEST(windows_session, processes_started_in_a_loop_end_with_the_program)
{
    const outcome run = probe("starts_processes", "read\nfinish\n", {"--timeout", "3000"});
    EXPECT_FALSE(run.ending.empty()) << run.printed;
    EXPECT_TRUE(none_left("starts_processes")) << running("starts_processes") << " still run";
}

// A program that ends while a process it started holds its output left it
// running; that process is ended with the job.
TEST(windows_session, what_holds_the_output_after_the_program_is_told)
{
    const outcome run = probe("leaves_a_child", dialogue + "finish\n");
    expect_turn(run, 2, "ended", sum);
    EXPECT_EQ(run.ending, "crashed=0 code=0x00000000 out_of_memory=0 left_running=1 " + errors);
    EXPECT_TRUE(none_left("leaves_a_child"));
}

// A game's program that never calls fflush(stdout): on a pseudo-console its
// printf shows at once and Enter is typed as CR; where there is none (Wine,
// Windows 7 and 8) it runs on pipes, and a key cannot be pressed.
TEST(windows_session, a_game_without_fflush_is_played_on_a_console_where_there_is_one)
{
    const outcome run = probe("no_fflush", dialogue + "key\nfinish\n", {"--console"});
    expect_turn(run, 0, "waiting", first_prompt);
    expect_turn(run, 1, "waiting", second_prompt);
    expect_turn(run, 2, "ended", sum);
    ASSERT_EQ(run.keys.size(), 1u);
    EXPECT_TRUE(run.ending.starts_with("crashed=0 code=0x00000000 ")) << run.printed;
}

}  // namespace
