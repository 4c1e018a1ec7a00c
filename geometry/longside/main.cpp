// longside: the hypotenuse of a right triangle from its two legs.
#include <console/console.hpp>

#include <cmath>

int main()
{
    float c1 = 0;  // a leg that cannot be read stays 0
    float c2 = 0;

    console::printf("introduci la misura del primo cateto del triangolo rettangolo \n");
    console::scanf("%f", c1);
    console::printf("introduci la misura del secondo cateto del triangolo rettangolo \n");
    console::scanf("%f", c2);
    console::printf("l'ipotenusa del triangolo rettangolo e' %f", std::sqrt(double{c1} * c1 + double{c2} * c2));
}
