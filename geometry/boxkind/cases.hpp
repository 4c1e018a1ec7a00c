// boxkind's dialogue: three measures and the one figure they span, by exact
// float comparisons in which -0 is zero.
#pragma once

#include <check/dialogue_case.hpp>

#include <string>

namespace dialogues::boxkind {

using quaderno::dialogue_case;
using enum quaderno::case_kind;

const std::string ask = "introduci 3 misure A,B e C di un parallelepipedo potenziale \n";
const std::string is = "il parallelepipedo potenziale \xE8 un: ";

const dialogue_case cases[] = {
    {"point", "0 0 0\n", ask + is + "PUNTO"},
    {"point_with_negative_zeros", "-0 -0 -0\n", ask + is + "PUNTO"},
    {"segment_along_a", "4 0 0\n", ask + is + "SEGMENTO"},
    {"segment_along_b", "0 4 0\n", ask + is + "SEGMENTO"},
    {"segment_along_c", "0 0 4\n", ask + is + "SEGMENTO"},
    {"segment_beside_negative_zero", "-0 4 0\n", ask + is + "SEGMENTO"},
    {"tiny_measure_is_not_zero", "0.000001 0 0\n", ask + is + "SEGMENTO"},
    {"rectangle_without_c", "3 4 0\n", ask + is + "RETTANGOLO"},
    {"rectangle_without_b", "3 0 4\n", ask + is + "RETTANGOLO"},
    {"rectangle_without_a", "0 3 4\n", ask + is + "RETTANGOLO"},
    {"rectangle_with_negative", "-2 3 0\n", ask + is + "RETTANGOLO"},
    {"rectangle_beside_negative_zero", "3 -0 4\n", ask + is + "RETTANGOLO"},
    {"cube", "2 2 2\n", ask + is + "CUBO"},
    {"negative_cube", "-1 -1 -1\n", ask + is + "CUBO"},
    {"equal_as_floats_is_cube", "2 2.00000001 2\n", ask + is + "CUBO"},
    {"solid_c_differs", "2 2 3\n", ask + is + "SOLIDO"},
    {"solid_b_differs", "2 3 2\n", ask + is + "SOLIDO"},
    {"solid_a_differs", "3 2 2\n", ask + is + "SOLIDO"},
    {"solid_all_differ", "1 2 3\n", ask + is + "SOLIDO"},
    {"opposite_signs_differ", "-2 2 2\n", ask + is + "SOLIDO"},
    {"one_per_line", "3\n4\n0\n", ask + is + "RETTANGOLO"},
    {"empty_input_leaves_zero", "", ask + is + "PUNTO", runtime},
    {"letter_leaves_zero", "5 x\n", ask + is + "SEGMENTO", runtime},
};

}  // namespace dialogues::boxkind
