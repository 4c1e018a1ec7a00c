// twinscan's dialogue: four reals and whether any two are equal as stored floats.
#pragma once

#include <dialogues/dialogue_case.hpp>

#include <string>

namespace dialogues::twinscan {

using quaderno::dialogue_case;
using enum quaderno::case_kind;

const std::string ask = "Introduci 4 numeri \n";
const std::string equal = "CI SONO almeno 2 numeri uguali tra loro";
const std::string distinct = "NON CI SONO numeri uguali tra loro";

const dialogue_case cases[] = {
    {"tutti_diversi", "1 2 3 4\n", ask + distinct},
    // Each of the six pairs alone.
    {"uguali_primo_e_secondo", "5 5 6 7\n", ask + equal},
    {"uguali_primo_e_terzo", "5 6 5 7\n", ask + equal},
    {"uguali_primo_e_quarto", "1 2 3 1\n", ask + equal},
    {"uguali_secondo_e_terzo", "6 5 5 7\n", ask + equal},
    {"uguali_secondo_e_quarto", "4 1 2 1\n", ask + equal},
    {"uguali_terzo_e_quarto", "1 2 3 3\n", ask + equal},
    {"tutti_uguali", "7 7 7 7\n", ask + equal},
    {"segni_opposti_diversi", "-2.5 2.5 0 1\n", ask + distinct},
    {"zero_negativo_uguale_a_zero", "0 -0 1 2\n", ask + equal},
    // Equality is of the stored floats, not of the typed text.
    {"numeri_diversi_ma_stesso_float", "0.1 0.10000000149 5 6\n", ask + equal},
    {"arrotondato_a_uno", "1 1.00000005 2 3\n", ask + equal},
    {"float_appena_sopra_uno", "1 1.0000001 2 3\n", ask + distinct},
    {"uno_per_riga_uguali", "1\n2\n3\n3\n", ask + equal},
    {"uno_per_riga_diversi", "1\n2\n3\n4\n", ask + distinct},
    {"nessun_dato_lascia_zeri", "", ask + equal, runtime},
    {"lettera_lascia_zeri", "1 2 x\n", ask + equal, runtime},
};

}  // namespace dialogues::twinscan
