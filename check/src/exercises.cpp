// The exercises, each with the table of cases that quaderno's own program is
// tested with.
#include "exercises.hpp"

#include <business/flatprice/cases.hpp>
#include <business/stockorder/cases.hpp>
#include <games/guessback/cases.hpp>
#include <games/hiddenpick/cases.hpp>
#include <geometry/boxkind/cases.hpp>
#include <geometry/cornercheck/cases.hpp>
#include <geometry/longside/cases.hpp>
#include <geometry/midspot/cases.hpp>
#include <numbers/evenodd/cases.hpp>
#include <numbers/twinscan/cases.hpp>
#include <numbers/upcheck/cases.hpp>

namespace check {

namespace {

// Eleven entries; the order here is the order all_exercises() gives, and all but hiddenpick and
// guessback keep the default kind, dialogue.
const exercise exercises[] = {
    {"longside", dialogues::longside::cases},
    {"midspot", dialogues::midspot::cases},
    {"cornercheck", dialogues::cornercheck::cases},
    {"boxkind", dialogues::boxkind::cases},
    {"twinscan", dialogues::twinscan::cases},
    {"upcheck", dialogues::upcheck::cases},
    {"evenodd", dialogues::evenodd::cases},
    {"hiddenpick", dialogues::hiddenpick::cases, exercise_kind::hiddenpick},
    {"guessback", dialogues::guessback::cases, exercise_kind::guessback},
    {"flatprice", dialogues::flatprice::cases},
    {"stockorder", dialogues::stockorder::cases},
};

}  // namespace

const exercise* find_exercise(std::string_view name)
{
    // A linear search with an exact, case-sensitive comparison; the first entry whose name matches
    // is returned.
    for (const exercise& e : exercises)
        if (e.name == name) return &e;
    // Reached for any unknown name, an empty one included, since no entry has an empty name.
    return nullptr;
}

// The span views the static table, so it stays valid for the whole run.
std::span<const exercise> all_exercises() { return exercises; }

}  // namespace check
