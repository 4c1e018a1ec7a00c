/* evenodd's dialogue written straight on the C library: the yardstick the
   benchmark measures the console runtime against. Not part of the project. */
#include <stdint.h>
#include <stdio.h>

int main(void)
{
    short num = 0;
    int16_t sompari = 0;
    int16_t somdisp = 0;

    printf("Introduci un numero.\nIntroduci 0 per terminare \n");
    if (scanf("%hd", &num) != 1) num = 0;
    while (num != 0) {
        if (num % 2 == 0)
            sompari = (int16_t)(sompari + num);
        else
            somdisp = (int16_t)(somdisp + num);
        printf("Introduci un altro numero.\nIntroduci 0 per terminare \n");
        if (scanf("%hd", &num) != 1) num = 0;
    }
    printf("La differenza tra la somma dei numeri pari e dispari inseriti \xE8: %d \n", (int16_t)(sompari - somdisp));
    return 0;
}
