// evenodd's dialogue: numbers until 0, the even ones summed apart from the odd
// ones in 16 bits; an entry that is not a number is dropped and asked again,
// and the end of input ends the numbers as a 0 would.
#pragma once

#include <check/dialogue_case.hpp>

#include <string>

namespace dialogues::evenodd {

using quaderno::dialogue_case;
using enum quaderno::case_kind;

const std::string first = "Introduci un numero.\nIntroduci 0 per terminare \n";
const std::string next = "Introduci un altro numero.\nIntroduci 0 per terminare \n";

inline std::string result(const std::string& difference)
{
    return "La differenza tra la somma dei numeri pari e dispari inseriti \xE8: " + difference + " \n";
}

const dialogue_case cases[] = {
    {"zero_at_once", "0\n", first + result("0")},
    {"one_per_line", "4\n7\n0\n", first + next + next + result("-3")},
    {"negative_odd_is_odd", "-3\n-4\n0\n", first + next + next + result("-1")},
    {"sum_wraps", "20000\n20000\n0\n", first + next + next + result("-25536"), pc_16_bit},
    {"difference_wraps", "30000\n-30001\n0\n", first + next + next + result("-5535"), pc_16_bit},
    {"typed_number_wraps", "40000\n1\n0\n", first + next + next + result("-25537"), pc_16_bit},
    {"several_on_one_line", "2 3 0\n", first + next + next + result("-1")},
    {"zero_ends_the_line", "2 0 5\n", first + next + result("2")},
    // The end of input ends the numbers: those typed so far are final.
    {"empty_input", "", first + result("0"), runtime},
    {"input_ends_without_zero", "4\n7\n", first + next + next + result("-3"), runtime},
    {"last_line_without_line_break", "4\n7", first + next + next + result("-3"), runtime},
    // An entry that is not a number is dropped with the rest of its line.
    {"letter_mid_run", "4\nx 5\n7\n0\n", first + next + next + next + result("-3"), runtime},
    {"letter_after_numbers_on_its_line", "2 3 x 5\n0\n", first + next + next + next + result("-1"), runtime},
    {"letter_at_first_prompt", "x\n5\n0\n", first + first + next + result("-5"), runtime},
    {"sign_without_digit", "-\n3\n0\n", first + first + next + result("-3"), runtime},
    {"comma_ends_a_number", "1,5\n0\n", first + next + next + result("-1"), runtime},
    {"letter_then_end_of_input", "4\nx\n", first + next + next + result("4"), runtime},
    {"letter_alone_then_end_of_input", "abc", first + first + result("0"), runtime},
};

}  // namespace dialogues::evenodd
