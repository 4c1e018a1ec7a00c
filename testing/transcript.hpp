// Transcript tests: a program's table of cases (its cases.hpp), each the
// bytes typed and the bytes the program must write, run against the built
// program through pipes. Every case runs, whatever its kind.
//
//   TRANSCRIPT_TESTS(flatprice, dialogues::flatprice::cases);
#pragma once

#include <dialogues/dialogue_case.hpp>
#include <testing/process.hpp>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace testing_support {

// A case of the table, bound to the program that it tests.
struct transcript_case : quaderno::dialogue_case {
    std::string program;
};

class transcript : public ::testing::TestWithParam<transcript_case> {};

// Returns the cases, each bound to the program that they test.
template <std::size_t N>
std::vector<transcript_case> bind(const char* program, const quaderno::dialogue_case (&cases)[N])
{
    std::vector<transcript_case> bound;
    for (const quaderno::dialogue_case& c : cases) bound.push_back({c, program});
    return bound;
}

// Shows a case by its name in test reports.
inline void PrintTo(const transcript_case& c, std::ostream* out) { *out << c.name; }

inline std::string case_name(const ::testing::TestParamInfo<transcript_case>& info) { return info.param.name; }

}  // namespace testing_support

// Runs every case of the table against the program that the build names.
#define TRANSCRIPT_TESTS(program, cases)                                                                           \
    using testing_support::transcript;                                                                             \
    INSTANTIATE_TEST_SUITE_P(program, transcript, ::testing::ValuesIn(testing_support::bind(PROGRAM_PATH, cases)), \
                             testing_support::case_name)
