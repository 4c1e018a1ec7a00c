// Every program the build defines, fed what a keyboard, a pipe or a file can
// deliver at its worst: each must end on its own, by returning, in bounded
// time, output and memory, write nothing to standard error, and keep what was
// typed before the bad input. An output that cannot be written is the one
// failure a program reports: one line on standard error, and status 1.
#include <testing/process.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;
using testing_support::escaped;
using testing_support::run_options;
using testing_support::run_result;

const std::vector<std::string> program_files = {
#include "program_files.inc"
};

std::string name_of(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// A dialogue that each program follows to its end, one entry a line.
std::vector<std::string> dialogue_of(const std::string& program)
{
    static const std::map<std::string, std::vector<std::string>> dialogues = {
        {"longside", {"3", "4"}},
        {"midspot", {"1 2", "3 4"}},
        {"cornercheck", {"3", "4", "5"}},
        {"boxkind", {"1", "2", "3"}},
        {"twinscan", {"1", "2", "3", "4"}},
        {"upcheck", {"1", "2", "3", "4"}},
        {"evenodd", {"4", "7", "0"}},
        {"hiddenpick", {"0", "20", "80", "47"}},
        // A maximum of 1 proposes 1 whatever the clock, so two runs compare.
        {"guessback", {"1", "n", "n", "s"}},
        {"flatprice", {"100", "200"}},
        {"stockorder", {"10", "4"}},
    };
    const auto found = dialogues.find(program);
    return found != dialogues.end() ? found->second : std::vector<std::string>{"1", "2", "3", "4", "0", "s"};
}

std::string joined(const std::vector<std::string>& lines, const std::string& line_end = "\n")
{
    std::string text;
    for (const std::string& line : lines) text += line + line_end;
    return text;
}

// The programs that ask again for every entry: they may write a prompt or a
// hint for each byte typed (a digit and its blank at most), no more.
bool loops_on_entries(const std::string& program)
{
    static const std::set<std::string> looping = {"evenodd", "hiddenpick", "guessback"};
    return looping.contains(program);
}

// Returns the most that `program` may write when given `input_size` bytes.
std::size_t output_bound(const std::string& program, std::size_t input_size)
{
    return 4096 + (loops_on_entries(program) ? 128 * input_size : 0);
}

// Runs the program on `input`, given in one piece or streamed.
run_result run(const std::string& path, const std::string& input, run_options options = {})
{
    std::size_t given = 0;
    return testing_support::run_streaming(
        path,
        [&](char* buffer, std::size_t size) {
            const std::size_t part = std::min(size, input.size() - given);
            std::memcpy(buffer, input.data() + given, part);
            given += part;
            return part;
        },
        options);
}

// Returns a stream of `size` bytes, `head` and then `body` over and over,
// never held whole.
testing_support::input_stream line_of(const std::string& head, const std::string& body, std::size_t size)
{
    // `tiles` holds enough copies of the body to fill any buffer from any
    // point of the body.
    std::string tiles = head;
    while (tiles.size() < head.size() + (1 << 16) + body.size()) tiles += body;
    return [tiles = std::move(tiles), head_size = head.size(), body_size = body.size(), size, given = std::size_t{0}](
               char* buffer, std::size_t room) mutable {
        const std::size_t part = std::min({room, size - given, std::size_t{1} << 16});
        const std::size_t from = given < head_size ? given : head_size + (given - head_size) % body_size;
        std::memcpy(buffer, tiles.data() + from, part);
        given += part;
        return part;
    };
}

// Checks that a run ended by returning, in time, with nothing on standard
// error and no more output than `bound` bytes.
void expect_unharmed(const run_result& r, std::size_t bound, const std::string& input)
{
    const std::string shown = escaped(input.substr(0, 200)) + (input.size() > 200 ? "..." : "");
    EXPECT_FALSE(r.timed_out) << "still running when the time ran out, on input " << shown;
    EXPECT_EQ(r.signal, 0) << "ended by signal " << r.signal << " on input " << shown;
    EXPECT_GE(r.exit_status, 0) << "did not run to its end on input " << shown;
    EXPECT_EQ(r.errors, "") << "on input " << shown;
    EXPECT_LE(r.output_size, bound) << "on input " << shown << "; it wrote " << escaped(r.output.substr(0, 400));
}

// Runs the program on each input, checks it is unharmed and returns its output.
std::vector<std::string> run_each(const std::string& path, const std::vector<std::string>& inputs)
{
    std::vector<std::string> outputs;
    for (const std::string& input : inputs) {
        const run_result r = run(path, input, {.timeout = 5s});
        expect_unharmed(r, output_bound(name_of(path), input.size()), input);
        outputs.push_back(r.output);
        if (::testing::Test::HasFailure()) break;  // one failing input tells enough
    }
    return outputs;
}

// Returns each input as `count` lines of `sample`, enough for any prompt.
std::vector<std::string> as_lines(const std::vector<std::string>& samples, int count = 8)
{
    std::vector<std::string> inputs;
    for (const std::string& sample : samples) {
        std::string input;
        for (int i = 0; i < count; ++i) input += sample + "\n";
        inputs.push_back(input);
    }
    return inputs;
}

class hostile_input : public ::testing::TestWithParam<std::string> {
protected:
    std::string path() const { return GetParam(); }
    std::string program() const { return name_of(GetParam()); }
};

TEST_P(hostile_input, input_ending_at_every_prompt_keeps_what_came_before)
{
    // Every prefix of a whole dialogue, cut at each byte: the empty input, a
    // line without its break, and the end of input at each prompt.
    const std::string whole = joined(dialogue_of(program()));
    std::vector<std::string> prefixes;
    for (std::size_t size = 0; size <= whole.size(); ++size) prefixes.push_back(whole.substr(0, size));
    const std::vector<std::string> ended = run_each(path(), prefixes);

    // A letter where a number is expected fails that read and every read
    // after it, as the end of input would: what was typed before is kept.
    // Programs that ask again drop the letter instead; for them it is enough
    // that they are unharmed.
    const std::vector<std::string> lines = dialogue_of(program());
    std::vector<std::string> with_letter;
    std::vector<std::string> ended_at_line;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::vector<std::string> typed(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(i));
        ended_at_line.push_back(joined(typed));
        typed.push_back("x");
        typed.insert(typed.end(), lines.begin() + static_cast<std::ptrdiff_t>(i) + 1, lines.end());
        with_letter.push_back(joined(typed));
    }
    const std::vector<std::string> lettered = run_each(path(), with_letter);
    if (HasFailure() || loops_on_entries(program())) return;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string expected = ended[ended_at_line[i].size()];
        EXPECT_EQ(escaped(lettered[i]), escaped(expected)) << "letter at entry " << i;
    }
}

TEST_P(hostile_input, what_cannot_start_a_number)
{
    run_each(path(), as_lines({"x", "?", "-", "+", ".", "-.", "+.e5", "e5", ",5", "--1", "n", "\x80", "\xE8", "\x1b[A",
                               "\x7f", "\x04", "\x1a"}));
}

TEST_P(hostile_input, nul_bytes)
{
    using namespace std::string_literals;
    run_each(path(), as_lines({"\0"s, "1\0"s,
                               "\0"
                               "1"s,
                               "1\0 2\0 3\0 4"s, std::string(5000, '\0')}));
    std::string dialogue;
    for (const std::string& line : dialogue_of(program())) dialogue += line + "\0\n"s;
    run_each(path(), {dialogue});
}

TEST_P(hostile_input, crlf_line_ends_read_as_plain_ones)
{
    const std::vector<std::string> outputs =
        run_each(path(), {joined(dialogue_of(program()), "\r\n"), joined(dialogue_of(program()))});
    if (HasFailure()) return;
    EXPECT_EQ(escaped(outputs[0]), escaped(outputs[1]));
}

TEST_P(hostile_input, only_white_space_reads_as_no_input)
{
    const std::vector<std::string> outputs =
        run_each(path(), {"", " \t\v\f\r\n\n   \n\t\t\r\n", std::string(100000, ' '), std::string(100000, '\n')});
    if (HasFailure()) return;
    for (std::size_t i = 1; i < outputs.size(); ++i) EXPECT_EQ(escaped(outputs[i]), escaped(outputs[0])) << i;
}

TEST_P(hostile_input, numbers_of_hundreds_of_digits)
{
    const std::string nines(400, '9');
    const std::string zeros(400, '0');
    run_each(path(), as_lines({nines, "-" + nines, "+" + zeros + "1", "0." + zeros + "1", nines + "." + nines,
                               nines + "e-400", "1e" + nines, "1e-" + nines, "." + zeros, "-0." + zeros,
                               "1" + zeros + "e-" + std::string(400, '1')}));
}

TEST_P(hostile_input, random_bytes)
{
    // Bytes of every kind, then bytes from what numbers and answers are made
    // of, which go deeper into each dialogue.
    std::mt19937 generator(20240611);
    const std::string alphabet = "0123456789+-.eE, \t\r\n\nnsx";
    std::vector<std::string> inputs;
    for (int i = 0; i < 40; ++i) {
        std::string input(std::uniform_int_distribution<std::size_t>(1, 3000)(generator), '\0');
        for (char& c : input) {
            const unsigned draw = std::uniform_int_distribution<unsigned>(0, 255)(generator);
            c = i % 2 == 0 ? static_cast<char>(draw) : alphabet[draw % alphabet.size()];
        }
        inputs.push_back(input);
    }
    run_each(path(), inputs);
}

TEST_P(hostile_input, no_standard_input_reads_as_no_input)
{
    const run_result closed = run(path(), "", {.timeout = 5s, .no_input = true});
    expect_unharmed(closed, output_bound(program(), 0), "(standard input closed)");
    EXPECT_EQ(escaped(closed.output), escaped(run(path(), "").output));
}

TEST_P(hostile_input, reader_of_the_output_going_away)
{
    // `program | head -c 1`: the reader takes one byte of the first prompt
    // and goes; only then is the dialogue typed. And a reader that is gone
    // before the program starts.
    const std::string dialogue = joined(dialogue_of(program()));
    expect_unharmed(run(path(), dialogue, {.timeout = 5s, .close_output_after = 1}),
                    output_bound(program(), dialogue.size()), dialogue);
    expect_unharmed(run(path(), dialogue, {.timeout = 5s, .close_output_after = 0}),
                    output_bound(program(), dialogue.size()), dialogue);
}

// Checks that a run whose output could not be written ended with status 1
// and one line on standard error naming the program and, for the native
// program, the C library's text for `error`: "evenodd: write error: No space
// left on device". Another edition gives its system's text.
void expect_write_error(const run_result& r, const std::string& program, int error)
{
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.exit_status, 1);
    const std::string start = program + ": write error: ";
    const char* edition = std::getenv("QUADERNO_EDITION");
    if (edition == nullptr || *edition == '\0') {
        EXPECT_EQ(escaped(r.errors), escaped(start + std::strerror(error) + "\n"));
    } else {
        EXPECT_TRUE(r.errors.starts_with(start) && r.errors.size() > start.size() + 1 && r.errors.ends_with("\n") &&
                    r.errors.find('\n') == r.errors.size() - 1)
            << escaped(r.errors);
    }
}

TEST_P(hostile_input, output_that_cannot_be_written_ends_with_one_line_and_status_1)
{
    // `program > /dev/full`: the first write fails, as on a full disk.
    const std::string dialogue = joined(dialogue_of(program()));
    expect_write_error(run(path(), dialogue, {.timeout = 5s, .output_file = "/dev/full"}), program(), ENOSPC);
}

TEST_P(hostile_input, output_failing_at_exit_ends_with_one_line_and_status_1)
{
    // With standard input closed, the first prompt goes out as the first read
    // finds the end of input, and the rest at exit, once main has returned.
    // The output goes to a file that may not grow by that rest: the write at
    // exit fails (EFBIG, as the file size limit makes it, instead of SIGXFSZ).
    const std::string whole = run(path(), "", {.timeout = 5s, .no_input = true}).output;
    ASSERT_GT(whole.size(), 1u);
    char file[] = "/tmp/robustness_output_XXXXXX";
    const int fd = mkstemp(file);
    ASSERT_GE(fd, 0);
    close(fd);
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit unlimited{};
    getrlimit(RLIMIT_FSIZE, &unlimited);
    const rlimit limited{whole.size() - 1, unlimited.rlim_max};
    setrlimit(RLIMIT_FSIZE, &limited);
    const run_result r = run(path(), "", {.timeout = 5s, .no_input = true, .output_file = file});
    setrlimit(RLIMIT_FSIZE, &unlimited);
    unlink(file);
    expect_write_error(r, program(), EFBIG);
}

// Lines of 100 MB without a line break, streamed.
class heavy_input : public hostile_input {};

TEST_P(heavy_input, line_of_100_mb)
{
    constexpr std::size_t size = 100'000'000;
    const std::pair<std::string, std::string> lines[] = {
        {"", "1234567890"}, {"", " \t"}, {"0.", "0"}, {"-", "9"}, {"1e-", "9"}, {"", "x"},
    };
    for (const auto& [head, body] : lines) {
        const run_result r = testing_support::run_streaming(path(), line_of(head, body, size), {.timeout = 60s});
        expect_unharmed(r, output_bound(program(), size), "100 MB of " + head + body + "...");
    }
}

// The peak resident size of the program fed a line of 1 GiB without a line
// break stays within 1 MiB of its peak on a short dialogue: nothing it reads
// is kept whole.
class memory : public hostile_input {
protected:
    // Returns the program's peak resident size in KiB over a run on `input`.
    long peak_kib(const testing_support::input_stream& input)
    {
        const run_result r = testing_support::run_streaming(
            PEAK_MEMORY_PATH, input, {.arguments = {path()}, .timeout = 120s, .output_limit = 1 << 16});
        EXPECT_FALSE(r.timed_out);
        EXPECT_EQ(r.signal, 0);
        EXPECT_LE(r.output_size, output_bound(program(), 1 << 30));
        // Standard error carries the figure alone: the program writes nothing there.
        char* end = nullptr;
        const long kib = std::strtol(r.errors.c_str(), &end, 10);
        EXPECT_TRUE(kib > 0 && std::string(end) == "\n") << escaped(r.errors);
        return kib;
    }
};

TEST_P(memory, a_line_of_1_gib_needs_no_more_than_a_short_one)
{
    const long short_kib = peak_kib(line_of("", "1\n", 2));
    const long long_kib = peak_kib(line_of("", "1234567890", std::size_t{1} << 30));
    std::printf("%s: peak %ld KiB on a short dialogue, %ld KiB on a 1 GiB line\n", program().c_str(), short_kib,
                long_kib);
    RecordProperty("short_kib", std::to_string(short_kib));
    RecordProperty("long_kib", std::to_string(long_kib));
    EXPECT_LE(long_kib - short_kib, 1024);
}

std::string program_name(const ::testing::TestParamInfo<std::string>& run) { return name_of(run.param); }

INSTANTIATE_TEST_SUITE_P(programs, hostile_input, ::testing::ValuesIn(program_files), program_name);
INSTANTIATE_TEST_SUITE_P(programs, heavy_input, ::testing::ValuesIn(program_files), program_name);
INSTANTIATE_TEST_SUITE_P(programs, memory, ::testing::ValuesIn(program_files), program_name);

}  // namespace
