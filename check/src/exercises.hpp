// The eleven exercises and their tables of cases, as the checker knows them.
#pragma once

#include <check/dialogue_case.hpp>

#include <span>
#include <string_view>

namespace check {

enum class exercise_kind {
    dialogue,    // the cases, each run and compared
    hiddenpick,  // a game the checker plays
    guessback,   // a game the checker plays
};

struct exercise {
    std::string_view name;
    std::span<const quaderno::dialogue_case> cases;
    exercise_kind kind = exercise_kind::dialogue;
};

// Returns the exercise of that name; nullptr when there is none.
const exercise* find_exercise(std::string_view name);

// Returns every exercise, in the order of the README.
std::span<const exercise> all_exercises();

}  // namespace check
