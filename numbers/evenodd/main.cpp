// evenodd: the sum of the even numbers typed minus the sum of the odd ones, until 0.
#include <console/console.hpp>

#include <cstdint>

int main()
{
    std::int16_t num = 0;
    std::int16_t sompari = 0;
    std::int16_t somdisp = 0;

    console::printf("Introduci un numero.\nIntroduci 0 per terminare \n");
    int stored = console::scanf("%d", num);
    // An entry that is not a number is dropped with the rest of its line, and
    // the question is asked again.
    while (stored == 0) {
        console::fflush(console::standard_input);
        console::printf("Introduci un numero.\nIntroduci 0 per terminare \n");
        stored = console::scanf("%d", num);
    }
    // The end of input counts as a 0: the numbers typed so far are final.
    while (stored == 1 && num != 0) {
        if (num % 2 == 0)
            sompari = static_cast<std::int16_t>(sompari + num);
        else
            somdisp = static_cast<std::int16_t>(somdisp + num);
        console::printf("Introduci un altro numero.\nIntroduci 0 per terminare \n");
        stored = console::scanf("%d", num);
        while (stored == 0) {
            console::fflush(console::standard_input);
            console::printf("Introduci un altro numero.\nIntroduci 0 per terminare \n");
            stored = console::scanf("%d", num);
        }
    }
    console::printf("La differenza tra la somma dei numeri pari e dispari inseriti è: %d \n",
                    static_cast<std::int16_t>(sompari - somdisp));
}
