// quaderno-check run as a teacher runs it, and a student's C source made of
// a fixture with one habit's macro defined: shared by the checker's tests,
// whose targets define CHECKER and FIXTURE_SOURCES.
#pragma once

#include <testing/process.hpp>

#include <chrono>
#include <cstddef>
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

// A C source that includes fixtures/<fixture_source> with `macro` defined.
inline std::string including(const char* macro, const char* fixture_source)
{
    return std::string("#define ") + macro + "\n#include \"" + FIXTURE_SOURCES + "/" + fixture_source + "\"\n";
}

}  // namespace check_tests
