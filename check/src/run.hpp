// Running a program once through a case: its input fed on a pipe, which stays
// open, so that a program asking for more than the case gives is seen waiting.
#pragma once

#include "os.hpp"

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace check {

struct run_limits {
    std::chrono::milliseconds timeout{2000};
    std::size_t output_limit = 1 << 20;
};

enum class run_end {
    exited,           // it ended by itself
    crashed,          // a signal or an exception ended it (`code`)
    waits_for_input,  // at the time limit it was waiting to read more than the case gives
    loops,            // at the time limit it was still computing
    stuck,            // at the time limit it was neither computing nor reading
    floods,           // it wrote more than the output limit
    left_running,     // it ended, but what it started kept its output open
};

struct run_result {
    std::string output;
    run_end end = run_end::exited;
    unsigned code = 0;
};

// Runs `command` with `input`; false, with the reason in `error`, when it
// cannot start.
bool run_case(const std::vector<std::string>& command, const std::string& input, const run_limits& limits,
              run_result& result, std::string& error);

}  // namespace check
