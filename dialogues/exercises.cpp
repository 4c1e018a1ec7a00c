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

// The order here is the order all_exercises returns and find_exercise searches; find_exercise
// hands out pointers into this static array, so they stay valid for the whole run. Only hiddenpick
// and guessback carry a kind other than dialogue.
const exercise exercises[] = {
    {"longside", dialogues::longside::cases, exercise_kind::dialogue,
     "l'ipotenusa di un triangolo rettangolo dai due cateti"},
    {"midspot", dialogues::midspot::cases, exercise_kind::dialogue,
     "il punto medio di un segmento dai suoi due estremi"},
    {"cornercheck", dialogues::cornercheck::cases, exercise_kind::dialogue,
     "se tre interi positivi possono essere i lati di un triangolo rettangolo"},
    {"boxkind", dialogues::boxkind::cases, exercise_kind::dialogue,
     "che figura formano tre misure: punto, segmento, rettangolo, solido o cubo"},
    {"twinscan", dialogues::twinscan::cases, exercise_kind::dialogue,
     "se tra quattro numeri reali ce ne sono due uguali"},
    {"upcheck", dialogues::upcheck::cases, exercise_kind::dialogue,
     "se quattro numeri reali sono in ordine strettamente crescente"},
    {"evenodd", dialogues::evenodd::cases, exercise_kind::dialogue,
     "la somma dei numeri pari meno quella dei dispari, fino allo 0"},
    {"hiddenpick", dialogues::hiddenpick::cases, exercise_kind::hiddenpick, "indovina il numero nascosto da 1 a 100"},
    {"guessback", dialogues::guessback::cases, exercise_kind::guessback,
     "il programma propone numeri a caso finché non ne accetti uno"},
    {"flatprice", dialogues::flatprice::cases, exercise_kind::dialogue,
     "il prezzo di un appartamento dalla grandezza e dalla distanza dal mare"},
    {"stockorder", dialogues::stockorder::cases, exercise_kind::dialogue,
     "un ordine evaso o rifiutato secondo le scorte del magazzino"},
};

// An ASCII letter in lower case; any other byte as it is, whatever the locale.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// std::equal rather than std::ranges::equal, which the WebAssembly edition's
// libc++ 14 lacks.
bool same_ignoring_case(std::string_view a, std::string_view b)
{
    // The four-iterator std::equal also requires equal lengths, so "stock" never matches
    // "stockorder" even though one is a prefix of the other.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

const exercise* find_exercise(std::string_view name)
{
    // Only a single trailing ".exe" is dropped, in any case of its letters, so
    // "stockorder.exe.exe" is looked up as "stockorder.exe" and finds nothing.
    constexpr std::string_view exe = ".exe";
    // The strict greater-than keeps a bare ".exe" whole, so it is looked up as a name and matches
    // no exercise.
    if (name.size() > exe.size() && same_ignoring_case(name.substr(name.size() - exe.size()), exe))
        name.remove_suffix(exe.size());
    // This is a linear search in table order, and the first entry whose name is equal ignoring
    // case wins.
    for (const exercise& e : exercises)
        if (same_ignoring_case(e.name, name)) return &e;
    return nullptr;
}

// The span covers the whole static array, so its size is the number of entries in the table.
std::span<const exercise> all_exercises() { return exercises; }

}  // namespace quaderno
