// upcheck's dialogue: four reals and whether each is strictly below the next,
// as stored floats.
#pragma once

#include <dialogues/dialogue_case.hpp>

#include <string>

namespace dialogues::upcheck {

using quaderno::dialogue_case;
using enum quaderno::case_kind;

const std::string ask = "Introduci 4 numeri \n";
const std::string up = "I numeri introdotti SONO in ordine crescente";
const std::string not_up = "I numeri introdotti NON SONO in ordine crescente";

const dialogue_case cases[] = {
    {"crescenti", "1 2 3 4\n", ask + up},
    {"negativi_fino_a_zero", "-3 -2 -1 0\n", ask + up},
    {"decimali_crescenti", "-1.5 0 0.25 1000000\n", ask + up},
    // Each neighbour test fails alone.
    {"prima_coppia_decrescente", "2 1 3 4\n", ask + not_up},
    {"coppia_centrale_decrescente", "1 3 2 4\n", ask + not_up},
    {"ultima_coppia_decrescente", "1 2 3 1\n", ask + not_up},
    {"vicini_uguali", "1 2 2 3\n", ask + not_up},
    {"tutti_uguali", "5 5 5 5\n", ask + not_up},
    {"decrescenti", "4 3 2 1\n", ask + not_up},
    {"zero_negativo_non_minore_di_zero", "-0 0 1 2\n", ask + not_up},
    // Order is of the stored floats, not of the typed text.
    {"numeri_diversi_ma_stesso_float", "0.1 0.10000000149 1 2\n", ask + not_up},
    {"float_appena_sopra_un_decimo", "0.1 0.1000001 1 2\n", ask + up},
    {"arrotondato_a_uno", "1 1.00000005 2 3\n", ask + not_up},
    {"float_appena_sopra_uno", "1 1.0000001 2 3\n", ask + up},
    {"uno_per_riga", "1\n2\n3\n4\n", ask + up},
    {"nessun_dato_lascia_zeri", "", ask + not_up, runtime},
    {"lettera_lascia_zero", "-2 -1 x\n", ask + not_up, runtime},
};

}  // namespace dialogues::upcheck
