// Linked into a test build of a Windows program in place of kernel32's
// ReadConsoleW: the program's first console read ends as Windows ends a read
// that Ctrl+C or Ctrl+Break interrupts (success, no character,
// ERROR_OPERATION_ABORTED, while the control handler that ends the process
// runs later on another thread), which Wine never does. Every later read is
// the console's own.
#include <windows.h>

namespace {

using read_console_function = decltype(&ReadConsoleW);
bool aborted = false;

BOOL WINAPI first_read_aborted(HANDLE input, void* buffer, DWORD wanted, DWORD* got, void* control)
{
    if (!aborted) {
        aborted = true;
        *got = 0;
        SetLastError(ERROR_OPERATION_ABORTED);
        return TRUE;
    }
    // A pointer to a function without parameters converts to any other.
    const FARPROC found = GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "ReadConsoleW");
    const auto real = reinterpret_cast<read_console_function>(reinterpret_cast<void (*)()>(found));
    return real(input, buffer, wanted, got, control);
}

}  // namespace

// A call of an imported function goes through its pointer, __imp_<name>: this
// one is defined here, so the linker takes it rather than kernel32's.
extern "C" {
read_console_function __imp_ReadConsoleW = first_read_aborted;
}
