// flatprice's dialogue: three bands of distance, each boundary in the band
// above it, and a price that wraps modulo 2^32.
#pragma once

#include <dialogues/dialogue_case.hpp>

#include <string>

namespace dialogues::flatprice {

using quaderno::dialogue_case;
using enum quaderno::case_kind;

// Both prompts come before every price, because the program prints each prompt whether or not its
// number can be read; even an empty input expects both.
const std::string asks = "Inserisci la grandezza dell'appartamento in mq \n"
                         "Inserisci la distanza dal mare dell'appartamento in m \n";

// The text ends after the final escaped byte with no line break, as the program's last printf has
// none.
inline std::string price(const std::string& euros)
{
    return asks + "Il prezzo dell'appartamento \xE8 di " + euros + " \x80";
}

// Prices wrap modulo 2^32: 4772185 × 900 = 4294966500 still fits, but 4772186 × 900 = 4294967400
// leaves 104. A size of -1 is read as 4294967295, and 4294967295 × 900 wraps to 4294966396. Each
// boundary (200, 500) falls in the cheaper band above it.
const dialogue_case cases[] = {
    {"distanza_0_fascia_vicina", "100\n0\n", price("90000")},
    {"distanza_199_fascia_vicina", "100\n199\n", price("90000")},
    {"distanza_200_fascia_media", "100\n200\n", price("70000")},
    {"distanza_499_fascia_media", "100\n499\n", price("70000")},
    {"distanza_500_fascia_lontana", "100\n500\n", price("50000")},
    {"distanza_confrontata_a_32_bit", "100\n65636\n", price("50000")},
    {"distanza_massima", "100\n4294967295\n", price("50000")},
    {"grandezza_0", "0\n150\n", price("0")},
    {"prezzo_massimo_entro_32_bit_fascia_vicina", "4772185\n0\n", price("4294966500")},
    {"prezzo_oltre_32_bit_fascia_vicina", "4772186\n0\n", price("104"), pc_16_bit},
    {"prezzo_oltre_32_bit_fascia_media", "6135668\n300\n", price("304"), pc_16_bit},
    {"prezzo_oltre_32_bit_fascia_lontana", "8589935\n500\n", price("204"), pc_16_bit},
    {"grandezza_massima", "4294967295\n1000\n", price("4294966796"), pc_16_bit},
    {"distanza_negativa_letta_come_massima", "100\n-1\n", price("50000")},
    {"grandezza_negativa_letta_come_massima", "-1\n0\n", price("4294966396"), pc_16_bit},
    {"entrambe_su_una_riga", "100 199\n", price("90000")},
    {"lettere_nella_distanza_lette_come_0", "100\nabc\n", price("90000"), runtime},
    {"lettere_nella_grandezza_bloccano_le_letture", "abc\n100\n", price("0"), runtime},
    {"fine_dati_legge_0", "", price("0"), runtime},
    {"fine_dati_prima_della_distanza", "100\n", price("90000"), runtime},
};

}  // namespace dialogues::flatprice
