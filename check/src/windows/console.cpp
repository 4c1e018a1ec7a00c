// The consoles of a program on Windows:
//   CreatePseudoConsole (looked up)        a game's console, on Windows 10 1809 and later, and
//                                          what it draws turned back into the program's text
//   GetModuleFileNameW, FreeConsole, AttachConsole, WriteConsoleInputW
//                                          a key pressed in the hidden console of a program off a
//                                          pseudo-console, by a copy of the checker that attaches to it
#include "internal.hpp"

#include <shellapi.h>

#include <algorithm>
#include <cstdlib>

namespace check::os::detail {

namespace {

bool under_wine() { return look_up<void (*)()>(L"ntdll.dll", "wine_get_version") != nullptr; }

// What the checker's copy is started with to press Enter in the console of
// the process whose number follows.
constexpr const wchar_t* enter_request = L"--premi-invio";

// Puts Enter, pressed and released, into the input of this process's console.
bool press_enter_here()
{
    const handle input(CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   OPEN_EXISTING, 0, nullptr));
    if (!input) return false;
    INPUT_RECORD keys[2]{};
    for (INPUT_RECORD& key : keys) {
        key.EventType = KEY_EVENT;
        key.Event.KeyEvent.wRepeatCount = 1;
        key.Event.KeyEvent.wVirtualKeyCode = VK_RETURN;
        key.Event.KeyEvent.wVirtualScanCode = 0x1C;
        key.Event.KeyEvent.uChar.UnicodeChar = L'\r';
    }
    keys[0].Event.KeyEvent.bKeyDown = TRUE;
    DWORD written = 0;
    return WriteConsoleInputW(input.get(), keys, 2, &written) && written == 2;
}

}  // namespace

const pseudo_console_functions& pseudo_console()
{
    static const pseudo_console_functions functions = [] {
        pseudo_console_functions found;
        if (under_wine()) return found;
        found.create = look_up<pseudo_console_functions::create_function>(L"kernel32.dll", "CreatePseudoConsole");
        found.close = look_up<pseudo_console_functions::close_function>(L"kernel32.dll", "ClosePseudoConsole");
        if (found.close == nullptr) found.create = nullptr;
        return found;
    }();
    return functions;
}

std::string console_text::feed(std::string_view drawn)
{
    pending_.append(drawn);
    std::string out;
    std::size_t i = 0;
    while (i < pending_.size()) {
        const std::size_t used = take(i, out);
        if (used == 0) break;  // an incomplete sequence: wait for the rest
        i += used;
    }
    pending_.erase(0, i);
    return out;
}

// Takes what starts at `i` into `out`; returns how many bytes it used, 0
// when they are not all there yet.
std::size_t console_text::take(std::size_t i, std::string& out)
{
    const char c = pending_[i];
    if (c == '\r' && i + 1 == pending_.size()) return 0;
    if (c == '\n' || (c == '\r' && pending_[i + 1] == '\n')) {
        line_break(out);
        return c == '\r' ? 2 : 1;
    }
    if (c == '\r') {
        column_ = 0;
        out += '\r';
        return 1;
    }
    if (c != '\x1b') {
        out += c;
        // Only a UTF-8 sequence's first byte takes a column.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++column_;
        return 1;
    }
    if (i + 1 == pending_.size()) return 0;
    if (pending_[i + 1] == '[') return control(i, out);
    if (pending_[i + 1] == ']') {
        // A title or other string: up to BEL or ESC backslash.
        const std::size_t end = pending_.find_first_of("\a\x1b", i + 2);
        if (end == std::string::npos || (pending_[end] == '\x1b' && end + 1 == pending_.size())) return 0;
        return end - i + (pending_[end] == '\x1b' ? 2 : 1);
    }
    // ESC, intermediate bytes, a final byte.
    std::size_t end = i + 1;
    while (end < pending_.size() && pending_[end] >= 0x20 && pending_[end] <= 0x2F) ++end;
    return end == pending_.size() ? 0 : end - i + 1;
}

// ESC [ parameters final: only the cursor's moves make text.
std::size_t console_text::control(std::size_t i, std::string& out)
{
    std::size_t end = i + 2;
    while (end < pending_.size() && !(pending_[end] >= 0x40 && pending_[end] <= 0x7E)) ++end;
    if (end == pending_.size()) return 0;
    // Its numbers, each 1 when left out or 0.
    std::vector<unsigned long> numbers;
    for (std::size_t at = i + 2; at <= end; ++at) {
        const unsigned long value = std::strtoul(pending_.c_str() + at, nullptr, 10);
        numbers.push_back(value == 0 ? 1 : value);
        at = pending_.find(';', at);
        if (at == std::string::npos || at > end) break;
    }
    const auto number = [&](std::size_t index) { return index < numbers.size() ? numbers[index] : 1ul; };
    if (pending_[end] == 'C') move_to(row_, column_ + number(0), out);
    if (pending_[end] == 'H' || pending_[end] == 'f') move_to(number(0) - 1, number(1) - 1, out);
    return end - i + 1;
}

// A line break on the last row scrolls the screen: the cursor stays there.
void console_text::line_break(std::string& out)
{
    out += '\n';
    row_ = std::min(row_ + 1, static_cast<unsigned long>(console_size.Y - 1));
    column_ = 0;
}

// A move up or to the left cannot be written as text, and is left out.
void console_text::move_to(unsigned long row, unsigned long column, std::string& out)
{
    while (row_ < row && row < static_cast<unsigned long>(console_size.Y)) line_break(out);
    if (row == row_ && column > column_ && column < static_cast<unsigned long>(console_size.X)) {
        out.append(column - column_, ' ');
        column_ = column;
    }
}

bool press_enter_in_console_of(DWORD process)
{
    wchar_t self[MAX_PATH];
    if (GetModuleFileNameW(nullptr, self, MAX_PATH) == 0) return false;
    std::wstring line = quoted(self) + L" " + enter_request + L" " + std::to_wstring(process);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr, nullptr, &startup,
                        &started))
        return false;
    CloseHandle(started.hThread);
    const handle copy(started.hProcess);
    DWORD status = 1;
    const bool done = WaitForSingleObject(copy.get(), 5000) == WAIT_OBJECT_0 && GetExitCodeProcess(copy.get(), &status);
    if (!done) TerminateProcess(copy.get(), 1);
    return done && status == 0;
}

}  // namespace check::os::detail

namespace check::os {

// The arguments as the command line holds them, in UTF-16: argv has them in
// the ANSI code page, which loses a path's letters outside it.
void serve_own_request()
{
    int count = 0;
    wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
    const bool asked = count == 3 && std::wstring(words[1]) == detail::enter_request;
    const DWORD process = asked ? static_cast<DWORD>(std::wcstoul(words[2], nullptr, 10)) : 0;
    LocalFree(words);
    if (!asked) return;
    FreeConsole();
    ExitProcess(AttachConsole(process) && detail::press_enter_here() ? 0 : 1);
}

}  // namespace check::os
