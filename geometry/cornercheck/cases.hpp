// cornercheck's dialogue: three sides, the check that each is above zero, and
// one verdict for each side tied for the largest, in 16-bit arithmetic.
#pragma once

#include <check/dialogue_case.hpp>

#include <string>

namespace dialogues::cornercheck {

using quaderno::dialogue_case;
using enum quaderno::case_kind;

const std::string ask = "introduci 3 numeri interi non negativi \n";
const std::string yes = "i 3 numeri interi introdotti POSSONO essere le misure \n di un triangolo rettangolo";
const std::string no = "i 3 numeri interi introdotti NON POSSONO essere le misure \n di un triangolo rettangolo";
const std::string rejected = "la prossima volta introduci numeri interi maggiori di zero!!!!!";

const dialogue_case cases[] = {
    // The largest side in each position.
    {"largest_last", "3 4 5\n", ask + yes},
    {"largest_first", "5 3 4\n", ask + yes},
    {"largest_middle", "4 5 3\n", ask + yes},
    {"exact_below_256", "181 180 19\n", ask + yes},
    {"not_right", "1 2 3\n", ask + no},
    // Squares and their sum wrap: 90000 + 160000 and 250000 agree in 16 bits.
    {"large_right_triangle_wraps", "300 400 500\n", ask + yes, pc_16_bit},
    {"squares_lose_high_bits", "258 32 2\n", ask + yes, pc_16_bit},
    {"squares_lose_high_bits_largest_last", "2 32 258\n", ask + yes, pc_16_bit},
    // Sides tied for the largest each write a verdict, glued together.
    {"tie_first_two", "5 5 1\n", ask + no + no},
    {"tie_last_two", "1 5 5\n", ask + no + no},
    {"tie_first_and_last", "5 1 5\n", ask + no + no},
    {"three_equal", "1 1 1\n", ask + no + no + no},
    {"tie_with_multiple_of_256", "300 300 256\n", ask + yes + yes, pc_16_bit},
    {"three_equal_multiples_of_256", "256 256 256\n", ask + yes + yes + yes, pc_16_bit},
    // Any side not above zero is rejected, and nothing else is written.
    {"first_zero", "0 4 5\n", ask + rejected},
    {"second_zero", "3 0 5\n", ask + rejected},
    {"third_zero", "3 4 0\n", ask + rejected},
    {"negative", "-3 4 5\n", ask + rejected},
    // Typed numbers keep their low 16 bits.
    {"wraps_to_3", "65539 4 5\n", ask + yes, pc_16_bit},
    {"wraps_to_negative", "40000 1 1\n", ask + rejected, pc_16_bit},
    {"one_per_line", "3\n4\n5\n", ask + yes},
    {"empty_input_leaves_zero", "", ask + rejected, runtime},
    {"letter_leaves_zero", "3 4 x\n", ask + rejected, runtime},
};

}  // namespace dialogues::cornercheck
