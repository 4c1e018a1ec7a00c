// longside's dialogue: legs typed on one line or two, the six-decimal result
// rounded from the exact value, and what unreadable legs leave.
#pragma once

#include <check/dialogue_case.hpp>

#include <string>

namespace dialogues::longside {

using quaderno::dialogue_case;
using enum quaderno::case_kind;

const std::string asks = "introduci la misura del primo cateto del triangolo rettangolo \n"
                         "introduci la misura del secondo cateto del triangolo rettangolo \n";
const std::string result = "l'ipotenusa del triangolo rettangolo e' ";

const dialogue_case cases[] = {
    {"legs_3_4", "3\n4\n", asks + result + "5.000000"},
    {"legs_1_1", "1\n1\n", asks + result + "1.414214"},
    {"legs_0_0", "0\n0\n", asks + result + "0.000000"},
    {"negative_leg", "-3\n4\n", asks + result + "5.000000"},
    {"legs_5_12", "5\n12\n", asks + result + "13.000000"},
    {"tenths", "0.1\n0.2\n", asks + result + "0.223607"},
    {"tie_goes_to_even_digit", "123456.789\n0\n", asks + result + "123456.789062", pc_16_bit},
    {"large_legs", "1e10\n1e10\n", asks + result + "14142135623.730951", pc_16_bit},
    {"both_legs_on_one_line", "3 4\n", asks + result + "5.000000"},
    {"no_final_line_break_without_one_typed", "3\n4", asks + result + "5.000000", runtime},
    {"empty_input_leaves_zero", "", asks + result + "0.000000", runtime},
    {"letter_leaves_both_legs_zero", "x\n4\n", asks + result + "0.000000", runtime},
    {"comma_ends_the_first_leg", "3,4\n", asks + result + "3.000000", runtime},
};

}  // namespace dialogues::longside
