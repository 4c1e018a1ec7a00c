// Standard error's console on Windows: GetConsoleMode succeeds only on a
// console, and GetConsoleScreenBufferInfo gives its window's width.
#include "os_terminal.hpp"

#include <windows.h>

namespace check::os {

bool errors_are_terminal()
{
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

std::size_t error_columns()
{
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info) == 0) return 0;
    return static_cast<std::size_t>(info.srWindow.Right - info.srWindow.Left + 1);
}

}  // namespace check::os
