// The eleven exercises, each with its table of cases, listed once for the
// transcript tests and quaderno-check alike.
#pragma once

#include <dialogues/dialogue_case.hpp>

#include <span>
#include <string_view>

namespace quaderno {

enum class exercise_kind {
    dialogue,    // the cases, each run and compared
    hiddenpick,  // a game the checker plays
    guessback,   // a game the checker plays
};

struct exercise {
    std::string_view name;
    std::span<const dialogue_case> cases;
    exercise_kind kind = exercise_kind::dialogue;
    std::string_view summary;  // what it does, in Italian, in UTF-8, as the page lists it
};

// Returns the exercise of that name, whatever the case of its letters and
// with or without a trailing ".exe" ("Stockorder", "stockorder.exe");
// nullptr when there is none.
const exercise* find_exercise(std::string_view name);

// Returns every exercise, in the order of the README.
std::span<const exercise> all_exercises();

}  // namespace quaderno
