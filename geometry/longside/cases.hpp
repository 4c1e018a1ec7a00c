// longside's dialogue: legs typed on one line or two, the six-decimal result
// rounded from the exact value, and what unreadable legs leave.
#pragma once

#include <dialogues/dialogue_case.hpp>

#include <string>

namespace dialogues::longside {

using quaderno::dialogue_case;
using enum quaderno::case_kind;

// Both prompts are written even when the first leg cannot be read.
const std::string asks = "introduci la misura del primo cateto del triangolo rettangolo \n"
                         "introduci la misura del secondo cateto del triangolo rettangolo \n";
// The hypotenuse follows in six decimals, with no newline.
const std::string result = "l'ipotenusa del triangolo rettangolo e' ";

// The legs are stored as float, then squared and summed as double. For example, 123456.789 is
// stored as 123456.7890625, whose sixth-decimal tie rounds to even, giving 123456.789062. A
// negative leg squares away. In "3,4" the comma ends the first leg at 3, and the second leg stays
// 0.
const dialogue_case cases[] = {
    {"cateti_3_4", "3\n4\n", asks + result + "5.000000"},
    {"cateti_1_1", "1\n1\n", asks + result + "1.414214"},
    {"cateti_0_0", "0\n0\n", asks + result + "0.000000"},
    {"cateto_negativo", "-3\n4\n", asks + result + "5.000000"},
    {"cateti_5_12", "5\n12\n", asks + result + "13.000000"},
    {"cateti_decimali", "0.1\n0.2\n", asks + result + "0.223607"},
    {"a_meta_si_arrotonda_al_pari", "123456.789\n0\n", asks + result + "123456.789062", pc_16_bit},
    {"cateti_grandi", "1e10\n1e10\n", asks + result + "14142135623.730951", pc_16_bit},
    {"cateti_sulla_stessa_riga", "3 4\n", asks + result + "5.000000"},
    {"ultimo_dato_senza_invio", "3\n4", asks + result + "5.000000", runtime},
    {"nessun_dato_lascia_zero", "", asks + result + "0.000000", runtime},
    {"lettera_lascia_zero_i_cateti", "x\n4\n", asks + result + "0.000000", runtime},
    {"virgola_chiude_il_primo_cateto", "3,4\n", asks + result + "3.000000", runtime},
};

}  // namespace dialogues::longside
