// midspot's dialogue: two points, read two numbers at a time, and a midpoint
// rounded once to float.
#pragma once

#include <dialogues/dialogue_case.hpp>

#include <string>

namespace dialogues::midspot {

using quaderno::dialogue_case;
using enum quaderno::case_kind;

// In every case both prompts come together ahead of the result, whether the four numbers arrive on
// one line, two lines or four.
const std::string asks = "inserisci le coordinate del primo punto A \n"
                         "inserisci le coordinate del secondo punto B \n";
// The sentence goes on with a leading space, then A(x,y) e B(x,y) e': M(x,y), each coordinate in
// six decimals.
const std::string ends = "le coordinate del punto medio del segmento che ha per estremi \n";

// With 1 and 16777216, the exact midpoint 8388608.5 lies halfway between two floats and rounds to
// even, 8388608. With 3 it is 8388609.5, which goes to 8388610. Points are written as stored, so
// 123456.7 shows as 123456.703125. Two 3e38 coordinates give a 3e38 midpoint, although their sum
// is beyond the float range. A letter stops the reading: "5 x" leaves the other three coordinates
// 0, giving M(2.500000,0.000000).
const dialogue_case cases[] = {
    {"coordinate_positive", "1 2\n3 4\n",
     asks + ends + " A(1.000000,2.000000) e B(3.000000,4.000000) e': M(2.000000,3.000000)"},
    {"coordinate_negative", "-1 -2\n2 5\n",
     asks + ends + " A(-1.000000,-2.000000) e B(2.000000,5.000000) e': M(0.500000,1.500000)"},
    {"coordinate_decimali", "0.1 0.2\n0.3 0.4\n",
     asks + ends + " A(0.100000,0.200000) e B(0.300000,0.400000) e': M(0.200000,0.300000)"},
    {"medio_arrotondato_in_giu_al_pari", "1 0\n16777216 0\n",
     asks + ends + " A(1.000000,0.000000) e B(16777216.000000,0.000000) e': M(8388608.000000,0.000000)"},
    {"medio_arrotondato_in_su_al_pari", "3 0\n16777216 0\n",
     asks + ends + " A(3.000000,0.000000) e B(16777216.000000,0.000000) e': M(8388610.000000,0.000000)"},
    {"coordinate_scritte_come_memorizzate", "123456.7 0\n123456.7 0\n",
     asks + ends + " A(123456.703125,0.000000) e B(123456.703125,0.000000) e': M(123456.703125,0.000000)"},
    {"quattro_numeri_sulla_prima_riga", "1 2 3 4\n",
     asks + ends + " A(1.000000,2.000000) e B(3.000000,4.000000) e': M(2.000000,3.000000)"},
    {"un_numero_per_riga", "1\n2\n3\n4\n",
     asks + ends + " A(1.000000,2.000000) e B(3.000000,4.000000) e': M(2.000000,3.000000)"},
    {"somma_oltre_il_limite_dei_float", "3e38 0\n3e38 0\n",
     asks + ends +
         " A(300000000549775575777803994281145270272.000000,0.000000) e "
         "B(300000000549775575777803994281145270272.000000,0.000000)"
         " e': M(300000000549775575777803994281145270272.000000,0.000000)",
     pc_16_bit},
    {"nessun_dato_lascia_zero", "",
     asks + ends + " A(0.000000,0.000000) e B(0.000000,0.000000) e': M(0.000000,0.000000)", runtime},
    {"lettera_ferma_la_lettura", "5 x\n",
     asks + ends + " A(5.000000,0.000000) e B(0.000000,0.000000) e': M(2.500000,0.000000)", runtime},
};

}  // namespace dialogues::midspot
