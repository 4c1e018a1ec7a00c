// midspot: the midpoint of a segment from its two end points.
#include <console/console.hpp>

int main()
{
    float c1 = 0, c2 = 0;  // coordinates that cannot be read stay 0
    float c3 = 0, c4 = 0;

    console::printf("inserisci le coordinate del primo punto A \n");
    console::scanf("%f %f", c1, c2);
    console::printf("inserisci le coordinate del secondo punto B \n");
    console::scanf("%f %f", c3, c4);
    // The sums are taken in double, so they never overflow; only the
    // midpoint is rounded to float.
    const float mx = static_cast<float>((double{c1} + c3) / 2);
    const float my = static_cast<float>((double{c2} + c4) / 2);
    console::printf("le coordinate del punto medio del segmento che ha per estremi \n A(%f,%f)", c1, c2);
    console::printf(" e B(%f,%f)", c3, c4);
    console::printf(" e': M(%f,%f)", mx, my);
}
