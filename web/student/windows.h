/* windows.h for programs written for Windows, as the page compiles them: the
   few console calls that students use. The page's window shows UTF-8 and has
   no colours, so the code pages and the colours change nothing. */
#ifndef QUADERNO_WINDOWS_H
#define QUADERNO_WINDOWS_H
#include <time.h>

typedef int BOOL;
typedef unsigned int UINT;
typedef unsigned short WORD;
typedef unsigned long DWORD;
typedef void* HANDLE;
#define TRUE 1
#define FALSE 0
#define CP_UTF8 65001
#define STD_INPUT_HANDLE ((DWORD)-10)
#define STD_OUTPUT_HANDLE ((DWORD)-11)

/* Waits `milliseconds`, as the window does meanwhile. */
static inline void Sleep(DWORD milliseconds)
{
    struct timespec wait = {(time_t)(milliseconds / 1000), (long)(milliseconds % 1000) * 1000000L};
    nanosleep(&wait, NULL);
}

static inline BOOL SetConsoleOutputCP(UINT code_page) { return code_page != 0; }
static inline BOOL SetConsoleCP(UINT code_page) { return code_page != 0; }
static inline HANDLE GetStdHandle(DWORD which) { return (HANDLE)(unsigned long)which; }
static inline BOOL SetConsoleTextAttribute(HANDLE console, WORD attributes)
{
    (void)console;
    (void)attributes;
    return TRUE;
}
#endif
