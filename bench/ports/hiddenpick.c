/* hiddenpick's dialogue written straight on the C library, with the same
   generator inline: the yardstick the benchmark measures the console runtime
   against. Not part of the project. */
#include <stdint.h>
#include <stdio.h>

static uint32_t state = 1;

static int16_t draw(void)
{
    state = state * 22695477u + 1u;
    return (int16_t)((state >> 16) & 0x7FFF);
}

int main(void)
{
    int16_t num = (int16_t)(draw() % 100 + 1);
    short nut = 0;
    int16_t cont = 1;

    for (;;) {
        do {
            printf("Introduci un numero tra 1 e 100 \n");
            if (scanf("%hd", &nut) != 1) return 0;
        } while (nut < 1 || nut > 100);
        if (nut == num) break;
        if (nut < num)
            printf("Il numero \xE8 minore. Riprovare \n");
        else
            printf("Il numero \xE8 maggiore. Riprovare \n");
        cont = (int16_t)(cont + 1);
    }
    printf("Complimenti!!! Numero esatto al %d tentativo \n", cont);
    return 0;
}
