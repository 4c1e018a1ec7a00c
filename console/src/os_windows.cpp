// The console's calls into Windows. Everything the runtime asks of the
// operating system is here:
//   GetStdHandle             the standard input and output handles
//   GetConsoleMode           whether a handle is a console, and whether the
//                            console edits lines (only asked, never set)
//   ReadConsoleW             a line from the console, edited by the console
//                            itself (echo, Backspace, Enter), in UTF-16
//   GetLastError             why a read ended: Ctrl+C, or a long message
//   WriteConsoleW            text on the console, in UTF-16, so that the
//                            Windows-1252 texts show right whatever the
//                            console's code pages are; they stay untouched
//   ReadFile, WriteFile      a pipe or a file, byte for byte
//   FormatMessageA, TerminateProcess
//                            a write that fails other than by the reader
//                            going away: the system's reason on standard
//                            error, and the end, with status 1
//   GetSystemTimePreciseAsFileTime
//                            the calendar clock, to the moment rather than
//                            to the last timer tick, found by GetProcAddress
//                            where Windows has it (8 and later); elsewhere
//   GetSystemTimeAsFileTime  the clock at the last tick (Windows 7)
//   GetModuleFileNameW       the program's full path
//   SetConsoleTitleW         the window title
//   FlushConsoleInputBuffer  keys typed ahead, dropped before the window waits
//   ReadConsoleInputW        the key press that closes the window
// Nothing newer than Windows 7 SP1 is imported (_WIN32_WINNT, and a test of
// the import list).
// A console and a text file end their lines with CR LF; every input stream
// hands them on as one line break (code 10). On a console, Ctrl+Z in a line
// ends the input there, as it does for every console program. A parent may
// turn the console's line input off: then Enter gives a lone CR, which ends
// the line by itself.
#include "os.hpp"

#include <console/detail/cp1252.hpp>

#include <cstring>
#include <windows.h>

namespace console::detail::os {
namespace {

constexpr unsigned char ctrl_z = 0x1A;

bool is_console(HANDLE handle)
{
    DWORD mode = 0;
    return GetConsoleMode(handle, &mode) != 0;
}

HANDLE input() { return GetStdHandle(STD_INPUT_HANDLE); }
HANDLE output() { return GetStdHandle(STD_OUTPUT_HANDLE); }

// Standard input as it comes, before line ends are joined.
struct raw_input {
    bool asked = false;
    bool console = false;
    bool ended = false;       // nothing more will come
    bool held_cr = false;     // a CR that ended the last read, waiting for its LF
    bool after_high = false;  // the last UTF-16 unit began a surrogate pair
};
raw_input in;

// Whether the console edits lines and ends them with CR LF. A parent may
// turn its line input off: then each key comes as typed, and Enter as a
// lone CR.
bool console_edits_lines()
{
    DWORD mode = 0;
    return GetConsoleMode(input(), &mode) != 0 && (mode & ENABLE_LINE_INPUT) != 0;
}

// Reads what the console hands on into `wide`; returns the number of UTF-16
// units, 0 at the end of input. Ctrl+C and Ctrl+Break end a read early, with
// no character and ERROR_OPERATION_ABORTED, while the control handler that
// ends the process runs later on another thread, or not at all when the
// process ignores them: that read is made again, never taken for the end.
DWORD read_console_units(wchar_t* wide, DWORD wanted)
{
    for (;;) {
        DWORD got = 0;
        SetLastError(ERROR_SUCCESS);
        if (ReadConsoleW(input(), wide, wanted, &got, nullptr) == 0) return 0;
        if (got > 0 || GetLastError() != ERROR_OPERATION_ABORTED) return got;
    }
}

// Reads a line (or what fits of it) from the console into `out`, as
// Windows-1252: a letter the set lacks becomes '?'. Returns the number of
// bytes, 0 at the end of input. What follows a Ctrl+Z is dropped, and the
// input ends after it.
std::size_t read_console(unsigned char* out, std::size_t size)
{
    wchar_t wide[4096];
    const bool lone_cr_ends_line = !console_edits_lines();
    const DWORD got = read_console_units(wide, static_cast<DWORD>(size < 4096 ? size : 4096));
    std::size_t used = 0;
    for (DWORD i = 0; i < got; ++i) {
        const auto unit = static_cast<char16_t>(wide[i]);
        const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
        // A surrogate pair stands for a letter beyond the set: one '?'.
        if (low && in.after_high) {
            in.after_high = false;
            continue;
        }
        in.after_high = unit >= 0xD800 && unit <= 0xDBFF;
        if (unit == ctrl_z) {
            in.ended = true;
            break;
        }
        const char16_t typed = unit == u'\r' && lone_cr_ends_line ? u'\n' : unit;
        const int byte = low || in.after_high ? -1 : unicode_to_cp1252(typed);
        out[used++] = static_cast<unsigned char>(byte < 0 ? '?' : byte);
    }
    // A line of Ctrl+Z alone ends the input at once.
    if (used == 0 && in.ended) return 0;
    // A read of a lone half of a pair gives nothing yet: read on.
    return used == 0 && got > 0 ? read_console(out, size) : used;
}

std::size_t read_raw(unsigned char* out, std::size_t size)
{
    if (!in.asked) {
        in.console = is_console(input());
        in.asked = true;
    }
    if (in.ended) return 0;
    if (in.console) return read_console(out, size);
    DWORD got = 0;
    const auto wanted = static_cast<DWORD>(size < 0x40000000 ? size : 0x40000000);
    // A message of a message-mode pipe longer than the buffer fails the read
    // with ERROR_MORE_DATA, with the buffer full: its rest comes next.
    if (ReadFile(input(), out, wanted, &got, nullptr) == 0 && GetLastError() != ERROR_MORE_DATA) return 0;
    return got;
}

// Turns each CR LF of data into LF in place; returns the new size.
std::size_t join_line_ends(unsigned char* data, std::size_t size)
{
    std::size_t kept = 0;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == '\r' && i + 1 < size && data[i + 1] == '\n') continue;
        data[kept++] = data[i];
    }
    return kept;
}

// Whether the four bytes before `end` are ".exe", in any case.
bool ends_with_exe(const char* end)
{
    constexpr char exe[] = ".exe";
    for (int i = 0; i < 4; ++i)
        if ((end[i - 4] | 0x20) != exe[i]) return false;  // 0x20 makes a capital small
    return true;
}

// Ends the program after a write to standard output failed for a reason
// other than the reader going away: one line on standard error, such as
// "evenodd: write error: There is not enough space on the disk", and status
// 1 at once.
[[noreturn]] void end_on_write_error(DWORD error)
{
    char line[1024];
    // The program's name is its file's, without the folder or ".exe".
    std::size_t used = program_path(line, 512);
    std::size_t start = used;
    while (start > 0 && line[start - 1] != '\\' && line[start - 1] != '/') --start;
    if (used - start > 4 && ends_with_exe(line + used)) used -= 4;
    used -= start;
    std::memmove(line, line + start, used);
    constexpr char middle[] = ": write error: ";
    std::memcpy(line + used, middle, sizeof middle - 1);
    used += sizeof middle - 1;
    // The system's text, without its closing period and line break.
    DWORD reason = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                                  line + used, static_cast<DWORD>(sizeof line - 1 - used), nullptr);
    for (; reason > 0; --reason) {
        const char last = line[used + reason - 1];
        if (last != '.' && last != ' ' && last != '\r' && last != '\n') break;
    }
    used += reason;
    line[used++] = '\n';
    // Whether standard error takes it, nothing more can be done.
    DWORD sent = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), line, static_cast<DWORD>(used), &sent, nullptr);
    // Nothing more runs: with ExitProcess the C runtime would run what is
    // registered at exit, and the output would be sent, and fail, again.
    TerminateProcess(GetCurrentProcess(), 1);
    __builtin_unreachable();
}

// Returns false when a write failed because the reader has gone away (a
// closed pipe: Windows says ERROR_NO_DATA or ERROR_BROKEN_PIPE, Wine
// ERROR_PIPE_NOT_CONNECTED); any other failure ends the program.
bool reader_gone(DWORD error)
{
    if (error != ERROR_NO_DATA && error != ERROR_BROKEN_PIPE && error != ERROR_PIPE_NOT_CONNECTED)
        end_on_write_error(error);
    return false;
}

// Writes UTF-16 to the console in parts that fit its buffer.
bool write_console(const unsigned char* data, std::size_t size)
{
    wchar_t wide[1024];
    while (size > 0) {
        const std::size_t part = size < 1024 ? size : 1024;
        for (std::size_t i = 0; i < part; ++i) {
            const char32_t code = cp1252_to_unicode(data[i]);
            wide[i] = static_cast<wchar_t>(code == 0 && data[i] != 0 ? 0xFFFD : code);
        }
        DWORD sent = 0;
        if (WriteConsoleW(output(), wide, static_cast<DWORD>(part), &sent, nullptr) == 0)
            return reader_gone(GetLastError());
        data += part;
        size -= part;
    }
    return true;
}

bool is_modifier(WORD key)
{
    switch (key) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_LWIN:
    case VK_RWIN:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL: return true;
    default: return false;
    }
}

// The calendar clock to the moment where Windows has one (8 and later), else
// the clock at the last timer tick: the precise one is looked up rather than
// imported, so that the programs start on Windows 7.
using clock_function = void(WINAPI*)(FILETIME*);
clock_function calendar_clock = nullptr;

}  // namespace

std::size_t read_input(unsigned char* buffer, std::size_t size)
{
    for (;;) {
        // A CR held back from the last read goes first, to meet its LF.
        std::size_t used = 0;
        if (in.held_cr) {
            buffer[used++] = '\r';
            in.held_cr = false;
            if (used == size) return used;
        }
        const std::size_t got = read_raw(buffer + used, size - used);
        if (got == 0) {
            in.ended = true;
            return used;
        }
        used = join_line_ends(buffer, used + got);
        // A CR at the end may be the first half of a CR LF split between reads.
        if (buffer[used - 1] == '\r') {
            in.held_cr = true;
            --used;
        }
        if (used > 0) return used;
    }
}

bool write_output(const unsigned char* data, std::size_t size)
{
    const HANDLE handle = output();
    if (output_is_terminal()) return write_console(data, size);
    while (size > 0) {
        DWORD sent = 0;
        const auto part = static_cast<DWORD>(size < 0x40000000 ? size : 0x40000000);
        if (WriteFile(handle, data, part, &sent, nullptr) == 0) return reader_gone(GetLastError());
        if (sent == 0) return false;
        data += sent;
        size -= sent;
    }
    return true;
}

bool input_is_terminal() { return is_console(input()); }
bool output_is_terminal() { return is_console(output()); }

// The console's encoding is handled here: the runtime above always deals in
// Windows-1252.
bool locale_is_utf8() { return false; }

std::uint32_t seconds_since_epoch()
{
    if (calendar_clock == nullptr) {
        const FARPROC precise = GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetSystemTimePreciseAsFileTime");
        // A pointer to a function without parameters converts to any other.
        calendar_clock = precise != nullptr ? reinterpret_cast<clock_function>(reinterpret_cast<void (*)()>(precise))
                                            : GetSystemTimeAsFileTime;
    }
    FILETIME now;
    calendar_clock(&now);
    const std::uint64_t ticks = (std::uint64_t{now.dwHighDateTime} << 32) | now.dwLowDateTime;
    constexpr std::uint64_t ticks_per_second = 10'000'000;
    constexpr std::uint64_t seconds_from_1601_to_1970 = 11'644'473'600;
    return static_cast<std::uint32_t>(ticks / ticks_per_second - seconds_from_1601_to_1970);
}

std::size_t program_path(char* out, std::size_t size)
{
    wchar_t wide[32768];
    const DWORD length = GetModuleFileNameW(nullptr, wide, 32768);
    if (length == 0 || length >= 32768) return 0;
    const int written =
        WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(length), out, static_cast<int>(size), nullptr, nullptr);
    return written > 0 ? static_cast<std::size_t>(written) : 0;
}

void set_window_title(const char* title, std::size_t size)
{
    wchar_t wide[4096 + 16];
    const int length = MultiByteToWideChar(CP_UTF8, 0, title, static_cast<int>(size), wide, 4096 + 15);
    if (length <= 0) return;
    wide[length] = L'\0';
    SetConsoleTitleW(wide);
}

void wait_for_close(const char* title, std::size_t size)
{
    // Keys typed ahead of the program (a pasted line too many, Enter pressed
    // twice) were meant for it, not for closing the window: they are dropped
    // before the title changes, so that a key pressed on seeing it counts.
    const bool keyboard = input_is_terminal();
    if (keyboard) FlushConsoleInputBuffer(input());
    set_window_title(title, size);
    // Without a keyboard there is nobody to close the window.
    if (!keyboard) return;
    // The key events come as they are whatever the console's modes, so the
    // modes are never changed. Ctrl+C, Ctrl+Break and closing the window end
    // the process as always; a shift or lock key alone does not close it.
    INPUT_RECORD event;
    DWORD got = 0;
    while (ReadConsoleInputW(input(), &event, 1, &got) != 0 && got == 1) {
        if (event.EventType != KEY_EVENT) continue;
        const KEY_EVENT_RECORD& key = event.Event.KeyEvent;
        if (key.bKeyDown != 0 && !is_modifier(key.wVirtualKeyCode)) return;
    }
}

}  // namespace console::detail::os
