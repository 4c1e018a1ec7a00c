// stockorder's dialogue: an order is fulfilled when the request does not
// exceed the stock, in signed 16-bit arithmetic, and refused otherwise.
#pragma once

#include <check/dialogue_case.hpp>

#include <string>

namespace dialogues::stockorder {

using quaderno::dialogue_case;
using enum quaderno::case_kind;

const std::string asks = "Inserire la qantit\xE0 di pezzi presenti in magazzino \n"
                         "Inserire la quantit\xE0 di pezzi richisti \n";

// The texts keep one line of the dialogue per line.
// clang-format off
inline std::string fulfilled(const std::string& left)
{
    return asks + "L'ordine \xE8 stato evaso con successo! \n"
                  "Nel magazzino sono rimasti " + left + " pezzi \n"
                  "Tutti gli ordini sono stati evasi.";
}

inline std::string refused(const std::string& stock, const std::string& request)
{
    return asks + "Non \xE8 possibile evadere l'ordine perch\xE8 nel magazzino non \xE8 presente \n"
                  " una sufficiente quantit\xE0 di pezzi. \n"
                  "In magazzino sono rimasti " + stock + " pezzi \n"
                  "C'\xE8 1 ordine non evaso per un totale di " + request + " pezzi";
}
// clang-format on

const dialogue_case cases[] = {
    {"request_below_stock", "10\n4\n", fulfilled("6")},
    {"request_equal_to_stock", "10\n10\n", fulfilled("0")},
    {"nothing_requested_of_nothing", "0\n0\n", fulfilled("0")},
    {"request_above_stock", "10\n11\n", refused("10", "11")},
    {"negative_stock_and_request", "-5\n-10\n", fulfilled("5")},
    {"negative_request_adds", "5\n-3\n", fulfilled("8")},
    {"negative_stock_refuses_0", "-5\n0\n", refused("-5", "0")},
    {"remainder_wraps_from_largest", "32767\n-1\n", fulfilled("-32768"), pc_16_bit},
    {"remainder_wraps_from_0", "0\n-32768\n", fulfilled("-32768"), pc_16_bit},
    {"smallest_equal_values", "-32768\n-32768\n", fulfilled("0")},
    {"comparison_is_signed", "-1\n32767\n", refused("-1", "32767")},
    {"stock_wraps_when_read", "40000\n1\n", refused("-25536", "1"), pc_16_bit},
    {"both_on_one_line", "10 4\n", fulfilled("6")},
    {"letters_in_request_read_as_0", "10\nabc\n", fulfilled("10"), runtime},
    {"letters_in_stock_fail_both_reads", "abc\n5\n", fulfilled("0"), runtime},
    {"end_of_input_reads_0", "", fulfilled("0"), runtime},
    {"end_of_input_before_request", "-5\n", refused("-5", "0"), runtime},
};

}  // namespace dialogues::stockorder
