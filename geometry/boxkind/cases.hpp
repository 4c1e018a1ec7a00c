// boxkind's dialogue: three measures and the one figure they span, by exact
// float comparisons in which -0 is zero.
#pragma once

#include <dialogues/dialogue_case.hpp>

#include <string>

namespace dialogues::boxkind {

using quaderno::dialogue_case;
using enum quaderno::case_kind;

// Written once, before any measure is read. The three measures may come on one line or on separate
// lines.
const std::string ask = "introduci 3 misure A,B e C di un parallelepipedo potenziale \n";
// The figure's name follows directly, with no newline, so every expected output ends with the
// name.
const std::string is = "il parallelepipedo potenziale \xE8 un: ";

// Zeros are counted before signs or equality are looked at, so "-2 3 0" is a rectangle. Equality
// decides only when there is no zero: "-1 -1 -1" is a cube and "-2 2 2" a solid. "2 2.00000001 2"
// is a cube because the middle measure reads as the same float as 2. An unreadable measure stays
// 0, so "5 x" is a segment.
const dialogue_case cases[] = {
    {"punto", "0 0 0\n", ask + is + "PUNTO"},
    {"punto_con_zeri_negativi", "-0 -0 -0\n", ask + is + "PUNTO"},
    {"segmento_solo_a", "4 0 0\n", ask + is + "SEGMENTO"},
    {"segmento_solo_b", "0 4 0\n", ask + is + "SEGMENTO"},
    {"segmento_solo_c", "0 0 4\n", ask + is + "SEGMENTO"},
    {"segmento_con_zero_negativo", "-0 4 0\n", ask + is + "SEGMENTO"},
    {"misura_piccolissima_non_e_zero", "0.000001 0 0\n", ask + is + "SEGMENTO"},
    {"rettangolo_senza_c", "3 4 0\n", ask + is + "RETTANGOLO"},
    {"rettangolo_senza_b", "3 0 4\n", ask + is + "RETTANGOLO"},
    {"rettangolo_senza_a", "0 3 4\n", ask + is + "RETTANGOLO"},
    {"rettangolo_con_negativo", "-2 3 0\n", ask + is + "RETTANGOLO"},
    {"rettangolo_con_zero_negativo", "3 -0 4\n", ask + is + "RETTANGOLO"},
    {"cubo", "2 2 2\n", ask + is + "CUBO"},
    {"cubo_negativo", "-1 -1 -1\n", ask + is + "CUBO"},
    {"cubo_con_misure_uguali_come_float", "2 2.00000001 2\n", ask + is + "CUBO"},
    {"solido_c_diversa", "2 2 3\n", ask + is + "SOLIDO"},
    {"solido_b_diversa", "2 3 2\n", ask + is + "SOLIDO"},
    {"solido_a_diversa", "3 2 2\n", ask + is + "SOLIDO"},
    {"solido_tutte_diverse", "1 2 3\n", ask + is + "SOLIDO"},
    {"segni_opposti_diversi", "-2 2 2\n", ask + is + "SOLIDO"},
    {"una_per_riga", "3\n4\n0\n", ask + is + "RETTANGOLO"},
    {"nessun_dato_lascia_zero", "", ask + is + "PUNTO", runtime},
    {"lettera_lascia_zero", "5 x\n", ask + is + "SEGMENTO", runtime},
};

}  // namespace dialogues::boxkind
