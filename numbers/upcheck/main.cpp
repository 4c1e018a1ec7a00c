// upcheck: whether four reals are strictly increasing.
#include <console/console.hpp>

int main()
{
    float a = 0;  // a number that cannot be read stays 0
    float b = 0;
    float c = 0;
    float d = 0;

    console::printf("Introduci 4 numeri \n");
    console::scanf("%f %f %f %f", a, b, c, d);
    if (a < b && b < c && c < d)
        console::printf("I numeri introdotti SONO in ordine crescente");
    else
        console::printf("I numeri introdotti NON SONO in ordine crescente");
}
