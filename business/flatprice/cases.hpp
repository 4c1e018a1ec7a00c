// flatprice's dialogue: three bands of distance, each boundary in the band
// above it, and a price that wraps modulo 2^32.
#pragma once

#include <check/dialogue_case.hpp>

#include <string>

namespace dialogues::flatprice {

using quaderno::dialogue_case;
using enum quaderno::case_kind;

const std::string asks = "Inserisci la grandezza dell'appartamento in mq \n"
                         "Inserisci la distanza dal mare dell'appartamento in m \n";

inline std::string price(const std::string& euros)
{
    return asks + "Il prezzo dell'appartamento \xE8 di " + euros + " \x80";
}

const dialogue_case cases[] = {
    {"distance_0_is_near_band", "100\n0\n", price("90000")},
    {"distance_199_is_near_band", "100\n199\n", price("90000")},
    {"boundary_200_is_middle_band", "100\n200\n", price("70000")},
    {"distance_499_is_middle_band", "100\n499\n", price("70000")},
    {"boundary_500_is_far_band", "100\n500\n", price("50000")},
    {"distance_compared_on_32_bits", "100\n65636\n", price("50000")},
    {"largest_distance", "100\n4294967295\n", price("50000")},
    {"size_0", "0\n150\n", price("0")},
    {"largest_near_price_without_wrap", "4772185\n0\n", price("4294966500")},
    {"near_price_wraps", "4772186\n0\n", price("104"), pc_16_bit},
    {"middle_price_wraps", "6135668\n300\n", price("304"), pc_16_bit},
    {"far_price_wraps", "8589935\n500\n", price("204"), pc_16_bit},
    {"largest_size", "4294967295\n1000\n", price("4294966796"), pc_16_bit},
    {"negative_distance_reads_as_largest", "100\n-1\n", price("50000")},
    {"negative_size_reads_as_largest", "-1\n0\n", price("4294966396"), pc_16_bit},
    {"both_on_one_line", "100 199\n", price("90000")},
    {"letters_in_distance_read_as_0", "100\nabc\n", price("90000"), runtime},
    {"letters_in_size_fail_both_reads", "abc\n100\n", price("0"), runtime},
    {"end_of_input_reads_0", "", price("0"), runtime},
    {"end_of_input_before_distance", "100\n", price("90000"), runtime},
};

}  // namespace dialogues::flatprice
