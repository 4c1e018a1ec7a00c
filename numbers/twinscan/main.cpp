// twinscan: whether four reals hold an equal pair.
#include <console/console.hpp>

int main()
{
    float a = 0;  // a number that cannot be read stays 0
    float b = 0;
    float c = 0;
    float d = 0;

    console::printf("Introduci 4 numeri \n");
    console::scanf("%f %f %f %f", a, b, c, d);
    if (a == b || a == c || a == d || b == c || b == d || c == d)
        console::printf("CI SONO almeno 2 numeri uguali tra loro");
    else
        console::printf("NON CI SONO numeri uguali tra loro");
}
