// guessback's dialogue: proposals drawn from the generator seeded with the
// low 16 bits of the clock, a maximum that keeps its low 8 bits, and only the
// answer "n" asking for another proposal.
//
// The program seeds from the real clock, so a run whose proposals depend on
// it is accepted when it matches the dialogue for one of the seconds that
// passed while it ran.
#include "cases.hpp"

#include <testing/transcript.hpp>

#include <chrono>
#include <cstdint>
#include <ctime>

namespace {

using namespace dialogues::guessback;

// What a run does, apart from the proposals themselves.
struct dialogue {
    int maximum_prompts;  // times the maximum is asked for
    int nmax;             // the maximum kept, 1 to 255
    int proposals;        // numbers proposed
    bool accepted;        // whether the run ends with "Numero esatto!!!"
};

// Returns what the program writes for the dialogue when the clock's low 16
// bits are seed, drawing as the console's generator does.
std::string expected(std::uint16_t seed, const dialogue& d)
{
    std::string out;
    for (int i = 0; i < d.maximum_prompts; ++i) out += ask_maximum;
    std::uint32_t state = seed;
    for (int i = 0; i < d.proposals; ++i) {
        state = state * 22695477u + 1u;
        const auto draw = static_cast<int>((state >> 16) & 0x7FFF);
        out += std::to_string(draw % d.nmax + 1) + " \n" + ask_answer;
    }
    if (d.accepted) out += accepted;
    return out;
}

TEST(guessback_expected, follows_the_generator)
{
    // Seed 1 and maximum 10: draws 346, 130, 10982, 1090 propose 7, 1, 3, 1.
    EXPECT_EQ(testing_support::escaped(expected(1, {1, 10, 3, true})),
              testing_support::escaped(ask_maximum + "7 \n" + ask_answer + "1 \n" + ask_answer + "3 \n" + ask_answer +
                                       accepted));
    EXPECT_EQ(expected(1, {1, 10, 4, false}), expected(1, {1, 10, 3, false}) + "1 \n" + ask_answer);
    // Seed 0: the first draw is 0, so the first proposal is 1 whatever the maximum.
    EXPECT_EQ(expected(0, {1, 255, 1, false}), ask_maximum + "1 \n" + ask_answer);
}

TRANSCRIPT_TESTS(guessback, dialogues::guessback::cases);

struct clocked_case {
    std::string name;
    std::string input;
    dialogue run;
};

const clocked_case clocked_cases[] = {
    {"answers_n_n_s", "10\nn\nn\ns\n", {1, 10, 3, true}},
    {"answer_N_ends", "10\nN\n", {1, 10, 1, true}},
    {"answer_si_ends", "10\nsi\n", {1, 10, 1, true}},
    {"answer_blank_n_ends", "10\n n\n", {1, 10, 1, true}},
    {"empty_answer_ends", "10\n\n", {1, 10, 1, true}},
    {"answer_no_counts_as_n", "10\nno\nno\ns\n", {1, 10, 3, true}},
    {"answer_on_the_maximum_line_is_dropped", "10 n\nn\ns\n", {1, 10, 2, true}},
    {"maximum_255", "255\nn\nn\ns\n", {1, 255, 3, true}},
    {"maximum_300_works_as_44", "300\nn\nn\ns\n", {1, 44, 3, true}},
    {"maximum_minus_1_works_as_255", "-1\nn\nn\ns\n", {1, 255, 3, true}},
    {"maximum_0_is_asked_again", "0\n10\ns\n", {2, 10, 1, true}},
    {"maximum_256_is_asked_again", "256\n10\ns\n", {2, 10, 1, true}},
    {"maximum_minus_256_is_asked_again", "-256\n10\ns\n", {2, 10, 1, true}},
    {"letters_are_asked_again", "abc\nx\n10\ns\n", {3, 10, 1, true}},
    {"rejected_maximum_drops_its_line", "0 7\n10\ns\n", {2, 10, 1, true}},
    {"end_of_input_after_proposals", "10\nn\nn\n", {1, 10, 3, false}},
};

// Shows a case by its name in test reports.
void PrintTo(const clocked_case& c, std::ostream* out) { *out << c.name; }

class clocked : public ::testing::TestWithParam<clocked_case> {};

TEST_P(clocked, writes_the_dialogue_for_the_clock_at_start)
{
    const clocked_case& c = GetParam();
    const std::time_t before = std::time(nullptr);
    const testing_support::run_result run = testing_support::run_program(PROGRAM_PATH, c.input);
    // std::time reads a coarse clock, up to a tick behind the precise one
    // that a program may read (Windows does): the end of the run is read
    // from the precise clock, so no second the program saw is left out.
    const std::time_t after = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    ASSERT_FALSE(run.timed_out) << "the program did not end; it wrote: " << testing_support::escaped(run.output);
    EXPECT_EQ(run.signal, 0) << "the program was ended by signal " << run.signal;
    bool matched = false;
    for (std::time_t second = before; second <= after && !matched; ++second)
        matched = run.output == expected(static_cast<std::uint16_t>(second), c.run);
    EXPECT_TRUE(matched) << "it wrote:  " << testing_support::escaped(run.output) << "\nexpected: "
                         << testing_support::escaped(expected(static_cast<std::uint16_t>(before), c.run));
}

std::string clocked_name(const ::testing::TestParamInfo<clocked_case>& case_info) { return case_info.param.name; }

INSTANTIATE_TEST_SUITE_P(guessback, clocked, ::testing::ValuesIn(clocked_cases), clocked_name);

}  // namespace
