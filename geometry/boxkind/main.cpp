// boxkind: which figure (point, segment, rectangle, solid, cube) three box measures span.
#include <console/console.hpp>

int main()
{
    float a = 0;  // a measure that cannot be read stays 0
    float b = 0;
    float c = 0;

    console::printf("introduci 3 misure A,B e C di un parallelepipedo potenziale \n");
    console::scanf("%f %f %f", a, b, c);
    // Exact float comparisons: -0 counts as zero, and no tolerance applies.
    if (a == 0 && b == 0 && c == 0)
        console::printf("il parallelepipedo potenziale è un: PUNTO");
    else if ((a == 0 && b == 0) || (a == 0 && c == 0) || (b == 0 && c == 0))
        console::printf("il parallelepipedo potenziale è un: SEGMENTO");
    else if (a == 0 || b == 0 || c == 0)
        console::printf("il parallelepipedo potenziale è un: RETTANGOLO");
    else if (a == b && b == c)
        console::printf("il parallelepipedo potenziale è un: CUBO");
    else
        console::printf("il parallelepipedo potenziale è un: SOLIDO");
}
