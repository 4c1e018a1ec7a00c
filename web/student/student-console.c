/* The console of every program compiled in the page, linked with it (compiled
   as C for a C program, as C++ for a C++ one): standard output unbuffered, so
   that what a program writes before it reads (a prompt without a line break
   too) is on screen before the student types; conio.h's keys
   (check/student/conio.h), taken from the window through the page's two
   imports; and system() for the commands that schools' programs give a
   Windows console. The page runs no other command. Each function is weak, so
   that a program's own getch or system is the one it gets. */
#include <conio.h>
#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The next key pressed in the window, or typed ahead, as a byte; -1 at the end
   of input. Waits for one. */
__attribute__((import_module("quaderno"), import_name("key"))) int quaderno_key(void);
/* Whether a key waits, once the page has handed on what was pressed. */
__attribute__((import_module("quaderno"), import_name("key_waiting"))) int quaderno_key_waiting(void);

__attribute__((constructor)) static void quaderno_unbuffered_output(void) { setvbuf(stdout, NULL, _IONBF, 0); }

__attribute__((weak)) int getch(void) { return quaderno_key(); }

__attribute__((weak)) int getche(void)
{
    const int c = getch();
    if (c != EOF) putchar(c);
    return c;
}

__attribute__((weak)) int _getch(void) { return getch(); }
__attribute__((weak)) int _getche(void) { return getche(); }
__attribute__((weak)) int kbhit(void) { return quaderno_key_waiting(); }
__attribute__((weak)) int _kbhit(void) { return kbhit(); }

/* Written as cmd's cls writes to what is not a console; the window clears on
   it. */
__attribute__((weak)) void clrscr(void) { fputs("\f", stdout); }

/* Returns the command in lower case without its blanks ("pause > NUL" gives
   "pause>nul"), cut at `size` - 1 bytes. */
static void squeezed(const char* command, char* into, size_t size)
{
    size_t length = 0;
    for (; *command != '\0' && length + 1 < size; ++command)
        if (!isspace((unsigned char)*command)) into[length++] = (char)tolower((unsigned char)*command);
    into[length] = '\0';
}

/* Whether the command is `name`, alone or followed by its arguments. */
static int named(const char* command, const char* name)
{
    const size_t length = strlen(name);
    return strncmp(command, name, length) == 0 && !isalpha((unsigned char)command[length]);
}

__attribute__((weak)) int system(const char* command)
{
    if (command == NULL) return 0; /* no command processor */
    char said[64];
    squeezed(command, said, sizeof said);
    if (strcmp(said, "pause") == 0 || strcmp(said, "pause>nul") == 0) {
        const int shown = strcmp(said, "pause") == 0;
        if (shown) fputs("Premere un tasto per continuare . . . ", stdout);
        getch();
        if (shown) fputs("\n", stdout);
        return 0;
    }
    if (strcmp(said, "cls") == 0) {
        clrscr();
        return 0;
    }
    if (strcmp(said, "clear") == 0) {
        fputs("\x1b[H\x1b[2J", stdout); /* cursor home, clear the screen */
        return 0;
    }
    if (named(said, "color") || named(said, "title")) return 0;
    fprintf(stderr, "La pagina non esegue comandi: system(\"%s\") non ha fatto nulla.\n", command);
    return -1;
}

#ifdef __cplusplus
}
#endif
