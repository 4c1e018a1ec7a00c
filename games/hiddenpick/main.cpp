// hiddenpick: guess the hidden number from 1 to 100.
#include <console/console.hpp>

#include <cstdint>

int main()
{
    // The source is never seeded, so the first draw is always 346 and the
    // hidden number always 47.
    const std::int16_t num = static_cast<std::int16_t>(console::rand() % 100 + 1);
    std::int16_t nut = 0;
    std::int16_t cont = 1;

    for (;;) {
        int stored = 0;
        do {
            console::printf("Introduci un numero tra 1 e 100 \n");
            stored = console::scanf("%d", nut);
            // At the end of input the game is abandoned.
            if (stored == console::end_of_input) return 0;
            // An entry that is not a number is dropped with the rest of its
            // line and asked for again, like one out of range.
            if (stored == 0) console::fflush(console::standard_input);
        } while (stored == 0 || nut < 1 || nut > 100);
        if (nut == num) break;
        if (nut < num)
            console::printf("Il numero è minore. Riprovare \n");
        else
            console::printf("Il numero è maggiore. Riprovare \n");
        cont = static_cast<std::int16_t>(cont + 1);
    }
    console::printf("Complimenti!!! Numero esatto al %d tentativo \n", cont);
    console::system("PAUSE");
}
