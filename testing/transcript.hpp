// Transcript tests: a table of cases, each the bytes typed and the bytes the
// program must write, run against the built program through pipes.
//
//   const testing_support::transcript_case cases[] = {
//       {"band_edge_200", "100\n200\n", asks + price + "70000 \x80"},
//   };
//   TRANSCRIPT_TESTS(flatprice, cases);
#pragma once

#include <testing/process.hpp>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace testing_support {

struct transcript_case {
    std::string name;
    std::string input;
    std::string output;
    std::string program = {};  // filled in by TRANSCRIPT_TESTS
};

class transcript : public ::testing::TestWithParam<transcript_case> {};

// Returns the cases, each bound to the program that they test.
template <std::size_t N>
std::vector<transcript_case> bind(const char* program, const transcript_case (&cases)[N])
{
    std::vector<transcript_case> bound(cases, cases + N);
    for (transcript_case& c : bound) c.program = program;
    return bound;
}

// Shows a case by its name in test reports.
inline void PrintTo(const transcript_case& c, std::ostream* out) { *out << c.name; }

inline std::string case_name(const ::testing::TestParamInfo<transcript_case>& info) { return info.param.name; }

}  // namespace testing_support

// Runs every case of the table against the program that the build names.
#define TRANSCRIPT_TESTS(program, cases)                                                                  \
    using testing_support::transcript;                                                                    \
    INSTANTIATE_TEST_SUITE_P(program, transcript, ::testing::ValuesIn(testing_support::bind(PROGRAM_PATH, cases)), \
                             testing_support::case_name)
