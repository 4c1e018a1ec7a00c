// cornercheck's dialogue: three sides, the check that each is above zero, and
// one verdict for each side tied for the largest, in 16-bit arithmetic.
#pragma once

#include <dialogues/dialogue_case.hpp>

#include <string>

namespace dialogues::cornercheck {

using quaderno::dialogue_case;
using enum quaderno::case_kind;

const std::string ask = "introduci 3 numeri interi non negativi \n";
const std::string yes = "i 3 numeri interi introdotti POSSONO essere le misure \n di un triangolo rettangolo";
const std::string no = "i 3 numeri interi introdotti NON POSSONO essere le misure \n di un triangolo rettangolo";
const std::string rejected = "la prossima volta introduci numeri interi maggiori di zero!!!!!";
// Shown to a student when a case with sides tied for the largest fails.
const std::string glued =
    "Qui il lato più lungo non è uno solo: l'esercizio scrive una frase finale per ciascuno dei lati più lunghi, "
    "e le frasi sono attaccate senza spazio né a capo («…rettangoloi 3 numeri…»). "
    "Il tuo programma deve scriverle allo stesso modo.";

const dialogue_case cases[] = {
    // The largest side in each position.
    {"massimo_ultimo", "3 4 5\n", ask + yes},
    {"massimo_primo", "5 3 4\n", ask + yes},
    {"massimo_in_mezzo", "4 5 3\n", ask + yes},
    {"quadrati_ancora_entro_16_bit", "181 180 19\n", ask + yes},
    {"non_rettangolo", "1 2 3\n", ask + no},
    // Squares and their sum wrap: 90000 + 160000 and 250000 agree in 16 bits.
    {"triangolo_grande_oltre_16_bit", "300 400 500\n", ask + yes, pc_16_bit},
    {"quadrati_perdono_i_bit_alti", "258 32 2\n", ask + yes, pc_16_bit},
    {"quadrati_perdono_i_bit_alti_maggiore_ultimo", "2 32 258\n", ask + yes, pc_16_bit},
    // Sides tied for the largest each write a verdict, glued together: a
    // student is told so when the case fails.
    {"massimo_pari_merito_primi_due", "5 5 1\n", ask + no + no, exercise, glued},
    {"massimo_pari_merito_ultimi_due", "1 5 5\n", ask + no + no, exercise, glued},
    {"massimo_pari_merito_primo_e_ultimo", "5 1 5\n", ask + no + no, exercise, glued},
    {"tre_lati_uguali", "1 1 1\n", ask + no + no + no, exercise, glued},
    {"massimo_pari_merito_con_multiplo_di_256", "300 300 256\n", ask + yes + yes, pc_16_bit, glued},
    {"tre_uguali_multipli_di_256", "256 256 256\n", ask + yes + yes + yes, pc_16_bit, glued},
    // Any side not above zero is rejected, and nothing else is written.
    {"primo_zero", "0 4 5\n", ask + rejected},
    {"secondo_zero", "3 0 5\n", ask + rejected},
    {"terzo_zero", "3 4 0\n", ask + rejected},
    {"lato_negativo", "-3 4 5\n", ask + rejected},
    // Typed numbers keep their low 16 bits.
    {"numero_oltre_16_bit_diventa_3", "65539 4 5\n", ask + yes, pc_16_bit},
    {"numero_oltre_16_bit_diventa_negativo", "40000 1 1\n", ask + rejected, pc_16_bit},
    {"uno_per_riga", "3\n4\n5\n", ask + yes},
    {"nessun_dato_lascia_zero", "", ask + rejected, runtime},
    {"lettera_lascia_zero", "3 4 x\n", ask + rejected, runtime},
};

}  // namespace dialogues::cornercheck
