// quaderno-check run as a teacher runs it, and a student's C source made of
// a fixture with one habit's macro defined: shared by the checker's tests,
// whose targets define CHECKER and FIXTURE_SOURCES.
#pragma once

#include <testing/process.hpp>

#include <chrono>
#include <cstddef>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace check_tests {

struct checked {
    int status;
    std::string report;  // standard output, then standard error
};

inline checked run_checker(const std::vector<std::string>& arguments)
{
    testing_support::run_options options;
    options.arguments = arguments;
    options.timeout = std::chrono::seconds(120);
    options.no_input = true;
    const testing_support::run_result run = testing_support::run_streaming(
        CHECKER, [](char*, std::size_t) { return std::size_t{0}; }, options);
    return {run.exit_status, run.output + run.errors};
}

// A source made of fixtures/<fixture_source> with `macro` defined first, as
// a student's own file holds it all.
inline std::string including(const char* macro, const char* fixture_source)
{
    std::ifstream file(std::string(FIXTURE_SOURCES) + "/" + fixture_source, std::ios::binary);
    return std::string("#define ") + macro + "\n" +
           std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace check_tests
