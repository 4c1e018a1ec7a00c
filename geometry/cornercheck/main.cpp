// cornercheck: whether three positive integers can be the sides of a right triangle.
#include <console/console.hpp>

#include <cstdint>

int main()
{
    std::int16_t a = 0;  // a side that cannot be read stays 0, and is rejected
    std::int16_t b = 0;
    std::int16_t c = 0;

    console::printf("introduci 3 numeri interi non negativi \n");
    console::scanf("%d %d %d", a, b, c);
    if (a <= 0 || b <= 0 || c <= 0) {
        console::printf("la prossima volta introduci numeri interi maggiori di zero!!!!!");
        return 0;
    }
    std::int16_t mag = a;
    if (b > mag) mag = b;
    if (c > mag) mag = c;
    // Squares and their sums keep only their low 16 bits. Every side equal to
    // the largest writes its own verdict, with nothing between them.
    if (mag == a) {
        if (static_cast<std::int16_t>(static_cast<std::int16_t>(b * b) + static_cast<std::int16_t>(c * c)) ==
            static_cast<std::int16_t>(a * a))
            console::printf("i 3 numeri interi introdotti POSSONO essere le misure \n di un triangolo rettangolo");
        else
            console::printf("i 3 numeri interi introdotti NON POSSONO essere le misure \n di un triangolo rettangolo");
    }
    if (mag == b) {
        if (static_cast<std::int16_t>(static_cast<std::int16_t>(a * a) + static_cast<std::int16_t>(c * c)) ==
            static_cast<std::int16_t>(b * b))
            console::printf("i 3 numeri interi introdotti POSSONO essere le misure \n di un triangolo rettangolo");
        else
            console::printf("i 3 numeri interi introdotti NON POSSONO essere le misure \n di un triangolo rettangolo");
    }
    if (mag == c) {
        if (static_cast<std::int16_t>(static_cast<std::int16_t>(b * b) + static_cast<std::int16_t>(a * a)) ==
            static_cast<std::int16_t>(c * c))
            console::printf("i 3 numeri interi introdotti POSSONO essere le misure \n di un triangolo rettangolo");
        else
            console::printf("i 3 numeri interi introdotti NON POSSONO essere le misure \n di un triangolo rettangolo");
    }
}
