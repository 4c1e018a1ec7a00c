/* conio.h for programs written for Windows, as quaderno-check compiles them. */
#ifndef QUADERNO_CONIO_H
#define QUADERNO_CONIO_H
#include <stdio.h>
#ifdef __wasi__
/* In the page, the program's console defines these (web/student/
   student-console.c): getch takes one key from the window, without Enter and
   without echo, getche echoes it, kbhit tells whether a key waits, clrscr
   clears the window. */
#ifdef __cplusplus
extern "C" {
#endif
int getch(void);
int getche(void);
int _getch(void);
int _getche(void);
int kbhit(void);
int _kbhit(void);
void clrscr(void);
#ifdef __cplusplus
}
#endif
#else
static inline int getch(void)
{
    int c;
    do c = getchar();
    while (c == '\n' || c == '\r');
    return c;
}
static inline int getche(void) { return getch(); }
static inline int _getch(void) { return getch(); }
static inline int _getche(void) { return getch(); }
static inline int kbhit(void) { return 1; }
static inline int _kbhit(void) { return 1; }
static inline void clrscr(void) {}
#endif
/* Colours and the cursor's place mean nothing where the output is compared
   as text: harmless. */
static inline void gotoxy(int x, int y)
{
    (void)x;
    (void)y;
}
static inline void textcolor(int color) { (void)color; }
static inline void textbackground(int color) { (void)color; }
#endif
