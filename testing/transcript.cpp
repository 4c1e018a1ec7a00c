// The one test that every transcript case runs: the program's output must
// equal the expected bytes, and the program must end on its own.
#include <testing/transcript.hpp>

namespace testing_support {

TEST_P(transcript, writes_exactly_the_dialogue)
{
    const transcript_case& c = GetParam();
    run_result run = run_program(c.program, c.input);
    if (!c.output.empty() && wine_started_nothing(c.program, run)) run = run_program(c.program, c.input);
    ASSERT_FALSE(run.timed_out) << "the program did not end; it wrote: " << escaped(run.output);
    EXPECT_EQ(run.signal, 0) << "the program was ended by signal " << run.signal;
    EXPECT_EQ(run.errors, "") << "the program wrote to standard error";
    EXPECT_EQ(escaped(run.output), escaped(c.output));
}

}  // namespace testing_support
