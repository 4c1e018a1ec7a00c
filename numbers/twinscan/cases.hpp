// twinscan's dialogue: four reals and whether any two are equal as stored floats.
#pragma once

#include <check/dialogue_case.hpp>

#include <string>

namespace dialogues::twinscan {

using quaderno::dialogue_case;
using enum quaderno::case_kind;

const std::string ask = "Introduci 4 numeri \n";
const std::string equal = "CI SONO almeno 2 numeri uguali tra loro";
const std::string distinct = "NON CI SONO numeri uguali tra loro";

const dialogue_case cases[] = {
    {"all_distinct", "1 2 3 4\n", ask + distinct},
    // Each of the six pairs alone.
    {"pair_a_b", "5 5 6 7\n", ask + equal},
    {"pair_a_c", "5 6 5 7\n", ask + equal},
    {"pair_a_d", "1 2 3 1\n", ask + equal},
    {"pair_b_c", "6 5 5 7\n", ask + equal},
    {"pair_b_d", "4 1 2 1\n", ask + equal},
    {"pair_c_d", "1 2 3 3\n", ask + equal},
    {"all_equal", "7 7 7 7\n", ask + equal},
    {"opposite_signs_differ", "-2.5 2.5 0 1\n", ask + distinct},
    {"negative_zero_equals_zero", "0 -0 1 2\n", ask + equal},
    // Equality is of the stored floats, not of the typed text.
    {"same_float_from_two_texts", "0.1 0.10000000149 5 6\n", ask + equal},
    {"rounds_to_one", "1 1.00000005 2 3\n", ask + equal},
    {"next_float_above_one", "1 1.0000001 2 3\n", ask + distinct},
    {"one_per_line", "1\n2\n3\n3\n", ask + equal},
    {"one_per_line_distinct", "1\n2\n3\n4\n", ask + distinct},
    {"empty_input_leaves_zeros", "", ask + equal, runtime},
    {"letter_leaves_zeros", "1 2 x\n", ask + equal, runtime},
};

}  // namespace dialogues::twinscan
