// hiddenpick's dialogue: the hidden number is always 47, entries out of range
// or not numbers are asked for again without counting, and the end of input
// abandons the game.
#pragma once

#include <check/dialogue_case.hpp>

#include <string>

namespace dialogues::hiddenpick {

using quaderno::dialogue_case;
using enum quaderno::case_kind;

const std::string ask = "Introduci un numero tra 1 e 100 \n";
const std::string lower = "Il numero \xE8 minore. Riprovare \n";
const std::string higher = "Il numero \xE8 maggiore. Riprovare \n";

inline std::string found(const std::string& attempt)
{
    return "Complimenti!!! Numero esatto al " + attempt + " tentativo \n";
}

const dialogue_case cases[] = {
    {"full_game", "0\n101\n20\n80\n47\n", ask + ask + ask + lower + ask + higher + ask + found("3")},
    {"right_at_the_first_guess", "47\n", ask + found("1")},
    {"range_ends_are_accepted", "1\n100\n47\n", ask + lower + ask + higher + ask + found("3")},
    {"out_of_range_is_not_counted", "0\n101\n-5\n47\n", ask + ask + ask + ask + found("1")},
    {"rejected_between_guesses", "50\n200\n47\n", ask + higher + ask + ask + found("2")},
    {"guesses_on_one_line", "20 80 47\n", ask + lower + ask + higher + ask + found("3")},
    {"guess_wraps_to_16_bits", "65583\n", ask + found("1"), pc_16_bit},
    {"letters_are_asked_again", "abc\n47\n", ask + ask + found("1"), runtime},
    {"letters_drop_the_rest_of_the_line", "x 47\n30\n47\n", ask + ask + lower + ask + found("2"), runtime},
    {"letters_do_not_reuse_the_last_guess", "20\nx\n47\n", ask + lower + ask + ask + found("2"), runtime},
    {"lone_sign_is_asked_again", "-\n47\n", ask + ask + found("1"), runtime},
    {"end_of_input_at_once", "", ask, runtime},
    {"end_of_input_after_a_hint", "20\n", ask + lower + ask, runtime},
    {"end_of_input_after_a_rejection", "0\n", ask + ask, runtime},
    {"end_of_input_after_letters", "x\n", ask + ask, runtime},
    {"end_of_input_after_a_last_line_without_break", "20\n47", ask + lower + ask + found("2"), runtime},
};

}  // namespace dialogues::hiddenpick
