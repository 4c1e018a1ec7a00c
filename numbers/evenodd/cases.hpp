// evenodd's dialogue: numbers until 0, the even ones summed apart from the odd
// ones in 16 bits; an entry that is not a number is dropped and asked again,
// and the end of input ends the numbers as a 0 would.
#pragma once

#include <dialogues/dialogue_case.hpp>

#include <string>

namespace dialogues::evenodd {

using quaderno::dialogue_case;
using enum quaderno::case_kind;

const std::string first = "Introduci un numero.\nIntroduci 0 per terminare \n";
const std::string next = "Introduci un altro numero.\nIntroduci 0 per terminare \n";

inline std::string result(const std::string& difference)
{
    return "La differenza tra la somma dei numeri pari e dispari inseriti \xE8: " + difference + " \n";
}

const dialogue_case cases[] = {
    {"subito_zero", "0\n", first + result("0")},
    {"uno_per_riga", "4\n7\n0\n", first + next + next + result("-3")},
    {"pari_e_dispari_negativi", "-3\n-4\n0\n", first + next + next + result("-1")},
    {"somma_oltre_16_bit", "20000\n20000\n0\n", first + next + next + result("-25536"), pc_16_bit},
    {"differenza_oltre_16_bit", "30000\n-30001\n0\n", first + next + next + result("-5535"), pc_16_bit},
    {"numero_oltre_16_bit", "40000\n1\n0\n", first + next + next + result("-25537"), pc_16_bit},
    {"piu_numeri_su_una_riga", "2 3 0\n", first + next + next + result("-1")},
    {"numeri_dopo_lo_zero_ignorati", "2 0 5\n", first + next + result("2")},
    // The end of input ends the numbers: those typed so far are final.
    {"nessun_dato", "", first + result("0"), runtime},
    {"dati_finiti_senza_zero", "4\n7\n", first + next + next + result("-3"), runtime},
    {"ultima_riga_senza_invio", "4\n7", first + next + next + result("-3"), runtime},
    // An entry that is not a number is dropped with the rest of its line.
    {"lettera_a_meta", "4\nx 5\n7\n0\n", first + next + next + next + result("-3"), runtime},
    {"lettera_dopo_numeri_sulla_riga", "2 3 x 5\n0\n", first + next + next + next + result("-1"), runtime},
    {"lettera_alla_prima_domanda", "x\n5\n0\n", first + first + next + result("-5"), runtime},
    {"segno_senza_cifre", "-\n3\n0\n", first + first + next + result("-3"), runtime},
    {"virgola_chiude_un_numero", "1,5\n0\n", first + next + next + result("-1"), runtime},
    {"lettera_poi_fine_dati", "4\nx\n", first + next + next + result("4"), runtime},
    {"sola_lettera_poi_fine_dati", "abc", first + first + result("0"), runtime},
};

}  // namespace dialogues::evenodd
