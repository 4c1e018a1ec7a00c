// upcheck's dialogue: four reals and whether each is strictly below the next,
// as stored floats.
#pragma once

#include <check/dialogue_case.hpp>

#include <string>

namespace dialogues::upcheck {

using quaderno::dialogue_case;
using enum quaderno::case_kind;

const std::string ask = "Introduci 4 numeri \n";
const std::string up = "I numeri introdotti SONO in ordine crescente";
const std::string not_up = "I numeri introdotti NON SONO in ordine crescente";

const dialogue_case cases[] = {
    {"increasing", "1 2 3 4\n", ask + up},
    {"negatives_up_to_zero", "-3 -2 -1 0\n", ask + up},
    {"mixed_reals", "-1.5 0 0.25 1000000\n", ask + up},
    // Each neighbour test fails alone.
    {"first_pair_down", "2 1 3 4\n", ask + not_up},
    {"middle_pair_down", "1 3 2 4\n", ask + not_up},
    {"last_pair_down", "1 2 3 1\n", ask + not_up},
    {"equal_neighbours", "1 2 2 3\n", ask + not_up},
    {"all_equal", "5 5 5 5\n", ask + not_up},
    {"decreasing", "4 3 2 1\n", ask + not_up},
    {"negative_zero_is_not_below_zero", "-0 0 1 2\n", ask + not_up},
    // Order is of the stored floats, not of the typed text.
    {"same_float_from_two_texts", "0.1 0.10000000149 1 2\n", ask + not_up},
    {"next_float_above_tenth", "0.1 0.1000001 1 2\n", ask + up},
    {"rounds_to_one", "1 1.00000005 2 3\n", ask + not_up},
    {"next_float_above_one", "1 1.0000001 2 3\n", ask + up},
    {"one_per_line", "1\n2\n3\n4\n", ask + up},
    {"empty_input_leaves_zeros", "", ask + not_up, runtime},
    {"letter_leaves_zero", "-2 -1 x\n", ask + not_up, runtime},
};

}  // namespace dialogues::upcheck
