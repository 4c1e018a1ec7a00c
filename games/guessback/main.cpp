// guessback: the program proposes random numbers until the user accepts one.
#include <console/console.hpp>

#include <cstdint>

int main()
{
    std::uint8_t nmax = 0;
    std::uint8_t numeri = 0;
    char risp = 0;

    console::srand(static_cast<std::uint16_t>(console::time()));
    for (;;) {
        console::printf("Introduci il numero massimo \n");
        std::int16_t massimo = 0;
        const int stored = console::scanf("%d", massimo);
        // At the end of input the game is abandoned.
        if (stored == console::end_of_input) return 0;
        nmax = static_cast<std::uint8_t>(massimo);  // only the low 8 bits are kept
        if (stored == 1 && nmax != 0) break;
        // A maximum that is not a number, or whose low 8 bits are 0, leaves
        // nothing to draw from: the rest of its line is dropped and it is
        // asked for again.
        console::fflush(console::standard_input);
    }
    do {
        numeri = static_cast<std::uint8_t>(console::rand() % nmax + 1);
        console::printf("%d \n", numeri);
        console::printf("é esatto?? s/n \n");
        console::fflush(console::standard_input);
        if (console::scanf("%c", risp) == console::end_of_input) return 0;
    } while (risp == 'n');
    console::printf("Numero esatto!!!");
    console::system("PAUSE");
}
