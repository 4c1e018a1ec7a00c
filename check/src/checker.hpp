// Running a student's program through an exercise: its cases one by one, or
// the games played turn by turn.
#pragma once

#include "exercises.hpp"
#include "report.hpp"
#include "run.hpp"

#include <string>
#include <vector>

namespace check {

struct options {
    run_limits limits;
    bool all = false;     // also the cases of the 16-bit PC
    bool strict = false;  // no allowance
    bool exact = false;   // the games byte for byte as well
};

// Runs the program through the exercise; false, with the reason in `error`,
// when it cannot start.
bool check_program(const exercise& exercise, const std::vector<std::string>& command, const options& options,
                   summary& summary, std::string& error);

// The verdict on a run that did not end by itself, or ended by a crash;
// empty when it ended by itself.
std::string run_verdict(const run_result& run);

// The two games, played (games.cpp).
bool play_hiddenpick(const std::vector<std::string>& command, const options& options, std::vector<case_result>& results,
                     std::string& error);
bool play_guessback(const std::vector<std::string>& command, const options& options, std::vector<case_result>& results,
                    std::string& error);

}  // namespace check
