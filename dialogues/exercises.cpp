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

#include <algorithm>

namespace quaderno {

namespace {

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

// An ASCII letter in lower case; any other byte as it is, whatever the locale.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// std::equal rather than std::ranges::equal, which the WebAssembly edition's
// libc++ 14 lacks.
bool same_ignoring_case(std::string_view a, std::string_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

const exercise* find_exercise(std::string_view name)
{
    constexpr std::string_view exe = ".exe";
    if (name.size() > exe.size() && same_ignoring_case(name.substr(name.size() - exe.size()), exe))
        name.remove_suffix(exe.size());
    for (const exercise& e : exercises)
        if (same_ignoring_case(e.name, name)) return &e;
    return nullptr;
}

std::span<const exercise> all_exercises() { return exercises; }

}  // namespace quaderno
