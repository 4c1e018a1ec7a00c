/* Linked with every program compiled in the page: standard output unbuffered,
   so that what a program writes before it reads (a prompt without a line
   break too) is on screen before the student types. */
#include <stdio.h>

__attribute__((constructor)) static void quaderno_unbuffered_output(void) { setvbuf(stdout, NULL, _IONBF, 0); }
