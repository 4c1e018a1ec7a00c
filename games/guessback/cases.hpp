// guessback's dialogue: its texts, and the runs that write the same whatever
// the clock that seeds its proposals (those that depend on the clock are
// in transcript_test.cpp).
#pragma once

#include <check/dialogue_case.hpp>

#include <string>

namespace dialogues::guessback {

using quaderno::dialogue_case;
using enum quaderno::case_kind;

const std::string ask_maximum = "Introduci il numero massimo \n";
const std::string ask_answer = "\xE9 esatto?? s/n \n";
const std::string accepted = "Numero esatto!!!";

// Runs that write the same whatever the clock.
const dialogue_case cases[] = {
    {"maximum_1_always_proposes_1", "1\nn\nn\ns\n",
     ask_maximum + "1 \n" + ask_answer + "1 \n" + ask_answer + "1 \n" + ask_answer + accepted},
    {"maximum_257_works_as_1", "257\nn\ns\n", ask_maximum + "1 \n" + ask_answer + "1 \n" + ask_answer + accepted,
     pc_16_bit},
    {"end_of_input_at_the_maximum", "", ask_maximum, runtime},
    {"end_of_input_after_maximum_0", "0\n", ask_maximum + ask_maximum, runtime},
    {"end_of_input_after_letters", "abc\n", ask_maximum + ask_maximum, runtime},
    {"end_of_input_at_the_first_answer", "1\n", ask_maximum + "1 \n" + ask_answer, runtime},
    {"end_of_input_after_an_answer_n", "1\nn\n", ask_maximum + "1 \n" + ask_answer + "1 \n" + ask_answer, runtime},
};

}  // namespace dialogues::guessback
