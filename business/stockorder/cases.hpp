// stockorder's dialogue: an order is fulfilled when the request does not
// exceed the stock, in signed 16-bit arithmetic, and refused otherwise.
#pragma once

#include <dialogues/dialogue_case.hpp>

#include <string>

namespace dialogues::stockorder {

using quaderno::dialogue_case;
using enum quaderno::case_kind;

// Both prompts open every expected output, because the program asks for both numbers whatever it
// manages to read.
const std::string asks = "Inserire la qantit\xE0 di pezzi presenti in magazzino \n"
                         "Inserire la quantit\xE0 di pezzi richisti \n";

// Shown to a student when any case fails: the prompts keep the exercise's
// own spellings.
const std::string spelling =
    "Nelle domande dell'esercizio «qantità» e «richisti» sono scritti proprio così, con gli errori: "
    "il tuo programma deve copiarle come sono, perché il confronto è lettera per lettera.";

// The texts keep one line of the dialogue per line.
// clang-format off
inline std::string fulfilled(const std::string& left)
{
    // `left` is the stock minus the request, wrapped to 16 bits. For "32767\n-1\n", 32767 - (-1) =
    // 32768, which prints as -32768. A negative request adds to the stock: 5 - (-3) = 8.
    return asks + "L'ordine \xE8 stato evaso con successo! \n"
                  "Nel magazzino sono rimasti " + left + " pezzi \n"
                  "Tutti gli ordini sono stati evasi.";
}

// Both figures echo the values as stored in 16 bits. "40000" is kept as 40000 - 65536 = -25536,
// which is less than the request 1, so the order is refused. A read that fails leaves 0, so "-5"
// alone is refused with a request of 0.
inline std::string refused(const std::string& stock, const std::string& request)
{
    // The refusal's first sentence spans two lines, the second beginning with a blank, and the
    // text ends with no line break, matching the program's printf calls.
    return asks + "Non \xE8 possibile evadere l'ordine perch\xE8 nel magazzino non \xE8 presente \n"
                  " una sufficiente quantit\xE0 di pezzi. \n"
                  "In magazzino sono rimasti " + stock + " pezzi \n"
                  "C'\xE8 1 ordine non evaso per un totale di " + request + " pezzi";
}
// clang-format on

const dialogue_case cases[] = {
    {"richiesta_minore_della_scorta", "10\n4\n", fulfilled("6"), exercise, spelling},
    {"richiesta_uguale_alla_scorta", "10\n10\n", fulfilled("0"), exercise, spelling},
    {"scorta_0_richiesta_0", "0\n0\n", fulfilled("0"), exercise, spelling},
    {"richiesta_maggiore_della_scorta", "10\n11\n", refused("10", "11"), exercise, spelling},
    {"scorta_e_richiesta_negative", "-5\n-10\n", fulfilled("5"), exercise, spelling},
    {"richiesta_negativa_aggiunge", "5\n-3\n", fulfilled("8"), exercise, spelling},
    {"scorta_negativa_rifiuta_anche_0", "-5\n0\n", refused("-5", "0"), exercise, spelling},
    {"resto_oltre_16_bit_dal_massimo", "32767\n-1\n", fulfilled("-32768"), pc_16_bit, spelling},
    {"resto_oltre_16_bit_da_0", "0\n-32768\n", fulfilled("-32768"), pc_16_bit, spelling},
    {"valori_minimi_uguali", "-32768\n-32768\n", fulfilled("0"), exercise, spelling},
    {"confronto_con_segno", "-1\n32767\n", refused("-1", "32767"), exercise, spelling},
    {"scorta_oltre_16_bit_alla_lettura", "40000\n1\n", refused("-25536", "1"), pc_16_bit, spelling},
    {"entrambe_su_una_riga", "10 4\n", fulfilled("6"), exercise, spelling},
    {"lettere_nella_richiesta_lette_come_0", "10\nabc\n", fulfilled("10"), runtime, spelling},
    {"lettere_nella_scorta_bloccano_le_letture", "abc\n5\n", fulfilled("0"), runtime, spelling},
    {"fine_dati_legge_0", "", fulfilled("0"), runtime, spelling},
    {"fine_dati_prima_della_richiesta", "-5\n", refused("-5", "0"), runtime, spelling},
};

}  // namespace dialogues::stockorder
