// The one test that every transcript case runs: the program's output must
// equal the expected bytes, and the program must end on its own.
#include <testing/transcript.hpp>

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace testing_support {

namespace {

// Under Wine a run may end, once in several hundred, with status 1 and
// nothing written anywhere before the program's first words: seen only
// beside other Wine programs on a busy machine, never in 580 runs alone,
// and no way the programs end (their one way to status 1, a failed write,
// says why on standard error). Such a run is said in the test's output and
// made once more, so that a program that really ends so fails all the same.
bool wine_started_nothing(const run_result& run, const transcript_case& c)
{
    const char* edition = std::getenv("QUADERNO_EDITION");
    return edition != nullptr && std::string_view(edition).find("wine") != std::string_view::npos &&
           run.exit_status == 1 && run.output.empty() && run.errors.empty() && !c.output.empty();
}

}  // namespace

TEST_P(transcript, writes_exactly_the_dialogue)
{
    const transcript_case& c = GetParam();
    run_result run = run_program(c.program, c.input);
    if (wine_started_nothing(run, c)) {
        std::printf("[ wine     ] the run ended with status 1 and wrote nothing: run again\n");
        run = run_program(c.program, c.input);
    }
    ASSERT_FALSE(run.timed_out) << "the program did not end; it wrote: " << escaped(run.output);
    EXPECT_EQ(run.signal, 0) << "the program was ended by signal " << run.signal;
    EXPECT_EQ(run.errors, "") << "the program wrote to standard error";
    EXPECT_EQ(escaped(run.output), escaped(c.output));
}

}  // namespace testing_support
