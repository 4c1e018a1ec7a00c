// The page's adapter (web/checker/checker_web.cpp) and the checker's core
// built natively, their imports served by the command line's sessions
// (page_imports.cpp), run on students' programs that start slowly, pause at
// the end, write without end or crash: the page's sessions, under
// AddressSanitizer and UndefinedBehaviorSanitizer in the sanitizer build.
#include <testing/process.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

struct page_case {
    const char* name;
    const char* exercise;
    const char* fixture;
    int status;
    const char* says;  // a line, or part of one, that the report must hold
};

void PrintTo(const page_case& c, std::ostream* out) { *out << c.name; }

class page_adapter : public ::testing::TestWithParam<page_case> {};

TEST_P(page_adapter, checks_a_program_as_the_page_does)
{
    const page_case& c = GetParam();
    setenv("QUADERNO_PAGE_PROGRAM", (std::string(FIXTURES) + "/" + c.fixture).c_str(), 1);
    testing_support::run_options options;
    options.arguments = {c.exercise, "2000", c.fixture};
    options.timeout = std::chrono::seconds(120);
    options.no_input = true;
    const testing_support::run_result run = testing_support::run_streaming(
        CHECKER_WEB, [](char*, std::size_t) { return std::size_t{0}; }, options);
    EXPECT_EQ(run.exit_status, c.status) << run.output;
    EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
    // The report names the program by its source's name, as the page gives it.
    EXPECT_TRUE(run.output.starts_with("quaderno-check: esercizio " + std::string(c.exercise) + ", programma " +
                                       c.fixture + "\n"))
        << run.output;
    EXPECT_EQ(run.errors, "");
}

const page_case page_cases[] = {
    {"pauses_at_the_end", "longside", "longside_pause_getchar", 0, "\ntutti i 7 casi superati;"},
    {"starts_slowly_and_pauses", "twinscan", "twinscan_slow_pause", 0, "\ntutti i 15 casi superati\n"},
    {"plays_a_game_that_pauses", "hiddenpick", "hiddenpick_pauses", 0, "\nentrambi i casi superati\n"},
    {"floods", "longside", "longside_floods", 1,
     "⇒ il programma ha scritto più di un milione di caratteri: forse un ciclo infinito\n"},
    {"crashes", "longside", "longside_crashes", 1, "⇒ il programma si è interrotto per un errore (segnale 11)\n"},
};

std::string case_name(const ::testing::TestParamInfo<page_case>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(sessions, page_adapter, ::testing::ValuesIn(page_cases), case_name);

}  // namespace
