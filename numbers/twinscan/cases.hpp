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
    {"coppia_a_b", "5 5 6 7\n", ask + equal},
    {"coppia_a_c", "5 6 5 7\n", ask + equal},
    {"coppia_a_d", "1 2 3 1\n", ask + equal},
    {"coppia_b_c", "6 5 5 7\n", ask + equal},
    {"coppia_b_d", "4 1 2 1\n", ask + equal},
    {"coppia_c_d", "1 2 3 3\n", ask + equal},
    {"tutti_uguali", "7 7 7 7\n", ask + equal},
    {"segni_opposti_diversi", "-2.5 2.5 0 1\n", ask + distinct},
    {"zero_negativo_uguale_a_zero", "0 -0 1 2\n", ask + equal},
    // Equality is of the stored floats, not of the typed text.
    {"stesso_float_da_due_scritture", "0.1 0.10000000149 5 6\n", ask + equal},
    {"arrotondato_a_uno", "1 1.00000005 2 3\n", ask + equal},
    {"float_appena_sopra_uno", "1 1.0000001 2 3\n", ask + distinct},
    {"uno_per_riga", "1\n2\n3\n3\n", ask + equal},
    {"uno_per_riga_diversi", "1\n2\n3\n4\n", ask + distinct},
    {"nessun_dato_lascia_zeri", "", ask + equal, runtime},
    {"lettera_lascia_zeri", "1 2 x\n", ask + equal, runtime},
};

}  // namespace dialogues::twinscan
