// hiddenpick's dialogue: the hidden number is always 47, entries out of range
// or not numbers are asked for again without counting, and the end of input
// abandons the game.
#pragma once

#include <dialogues/dialogue_case.hpp>

#include <string>

namespace dialogues::hiddenpick {

using quaderno::dialogue_case;
using enum quaderno::case_kind;

// Written before every entry is read, including entries that are then dropped. For example,
// "0\n101\n20\n80\n47\n" writes it five times, and an empty input still writes it once.
const std::string ask = "Introduci un numero tra 1 e 100 \n";
// Written when the entry is below the hidden 47, as for 20. The accented letter is a single byte
// here.
const std::string lower = "Il numero \xE8 minore. Riprovare \n";
// Written when the entry is above 47, as for 80.
const std::string higher = "Il numero \xE8 maggiore. Riprovare \n";

// Builds the closing line. Only in-range guesses are counted, so 0, 101, 20, 80, 47 gives "3".
inline std::string found(const std::string& attempt)
{
    return "Complimenti!!! Numero esatto al " + attempt + " tentativo \n";
}

// Several guesses may share one line ("20 80 47"). An entry that is not a number drops the rest of
// its line, so in "x 47\n30\n47\n" the first 47 is lost and the win comes at the second counted
// guess. A last line with no newline is still read.
const dialogue_case cases[] = {
    {"partita_completa", "0\n101\n20\n80\n47\n", ask + ask + ask + lower + ask + higher + ask + found("3")},
    {"indovinato_al_primo_tentativo", "47\n", ask + found("1")},
    {"estremi_accettati", "1\n100\n47\n", ask + lower + ask + higher + ask + found("3")},
    {"fuori_intervallo_non_contato", "0\n101\n-5\n47\n", ask + ask + ask + ask + found("1")},
    {"fuori_intervallo_tra_i_tentativi", "50\n200\n47\n", ask + higher + ask + ask + found("2")},
    {"tentativi_su_una_riga", "20 80 47\n", ask + lower + ask + higher + ask + found("3")},
    {"tentativo_oltre_16_bit", "65583\n", ask + found("1"), pc_16_bit},
    {"lettere_fanno_ripetere_la_domanda", "abc\n47\n", ask + ask + found("1"), runtime},
    {"lettere_scartano_il_resto_della_riga", "x 47\n30\n47\n", ask + ask + lower + ask + found("2"), runtime},
    {"lettere_non_ripetono_il_tentativo", "20\nx\n47\n", ask + lower + ask + ask + found("2"), runtime},
    {"segno_da_solo_fa_ripetere_la_domanda", "-\n47\n", ask + ask + found("1"), runtime},
    {"fine_dati_subito", "", ask, runtime},
    {"fine_dati_dopo_un_suggerimento", "20\n", ask + lower + ask, runtime},
    {"fine_dati_dopo_uno_scarto", "0\n", ask + ask, runtime},
    {"fine_dati_dopo_lettere", "x\n", ask + ask, runtime},
    {"fine_dati_dopo_riga_senza_invio", "20\n47", ask + lower + ask + found("2"), runtime},
};

}  // namespace dialogues::hiddenpick
