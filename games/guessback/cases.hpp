// guessback's dialogue: its texts, and the runs that write the same whatever
// the clock that seeds its proposals (those that depend on the clock are
// in transcript_test.cpp).
#pragma once

#include <dialogues/dialogue_case.hpp>

#include <string>

namespace dialogues::guessback {

using quaderno::dialogue_case;
using enum quaderno::case_kind;

const std::string ask_maximum = "Introduci il numero massimo \n";
const std::string ask_answer = "\xE9 esatto?? s/n \n";
const std::string accepted = "Numero esatto!!!";

// Runs that write the same whatever the clock.
const dialogue_case cases[] = {
    {"massimo_1_propone_sempre_1", "1\nn\nn\ns\n",
     ask_maximum + "1 \n" + ask_answer + "1 \n" + ask_answer + "1 \n" + ask_answer + accepted},
    {"massimo_257_vale_1", "257\nn\ns\n", ask_maximum + "1 \n" + ask_answer + "1 \n" + ask_answer + accepted,
     pc_16_bit},
    {"fine_dati_al_massimo", "", ask_maximum, runtime},
    {"fine_dati_dopo_massimo_0", "0\n", ask_maximum + ask_maximum, runtime},
    {"fine_dati_dopo_lettere", "abc\n", ask_maximum + ask_maximum, runtime},
    {"fine_dati_alla_prima_risposta", "1\n", ask_maximum + "1 \n" + ask_answer, runtime},
    {"fine_dati_dopo_risposta_n", "1\nn\n", ask_maximum + "1 \n" + ask_answer + "1 \n" + ask_answer, runtime},
};

}  // namespace dialogues::guessback
