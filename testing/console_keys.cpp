// A Windows test helper, run under Wine on a pseudo-terminal: puts keys into
// the console's input as key presses, as a keyboard would (Wine's terminal
// layer cannot pass some of them, Ctrl+Z among them), runs a program on the
// same console, and then checks that the console's input and output modes
// and code pages are as they were before the program ran.
//
//   console_keys [--no-line-input] <keys> <program>
//
// Each character of <keys> is one key press; code 26 is Ctrl+Z, code 13
// Enter. With --no-line-input the console's line input (and with it its echo)
// is turned off for the program, as some parents leave it, and turned back on
// afterwards. Returns the program's exit status; writes "console changed: ..."
// to standard error when the program left the console otherwise than it
// found it.
#include <windows.h>

#include <cstdio>
#include <cwchar>

namespace {

struct console_state {
    DWORD input_mode = 0;
    DWORD output_mode = 0;
    UINT input_code_page = 0;
    UINT output_code_page = 0;
    bool operator==(const console_state&) const = default;
};

console_state current_state()
{
    console_state state;
    GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &state.input_mode);
    GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &state.output_mode);
    state.input_code_page = GetConsoleCP();
    state.output_code_page = GetConsoleOutputCP();
    return state;
}

void press(wchar_t key)
{
    INPUT_RECORD events[2] = {};
    for (int i = 0; i < 2; ++i) {
        KEY_EVENT_RECORD& event = events[i].Event.KeyEvent;
        events[i].EventType = KEY_EVENT;
        event.bKeyDown = i == 0;
        event.wRepeatCount = 1;
        event.uChar.UnicodeChar = key;
        if (key == 26) {
            event.wVirtualKeyCode = 'Z';
            event.dwControlKeyState = LEFT_CTRL_PRESSED;
        } else if (key == 13) {
            event.wVirtualKeyCode = VK_RETURN;
        } else {
            const SHORT scan = VkKeyScanW(key);
            event.wVirtualKeyCode = scan == -1 ? 0 : LOBYTE(scan);
        }
    }
    DWORD written = 0;
    WriteConsoleInputW(GetStdHandle(STD_INPUT_HANDLE), events, 2, &written);
}

// Ctrl+C reaches every program on the console: this one stays, to check
// the console after the program has ended.
BOOL WINAPI outlive_interrupt(DWORD event) { return event == CTRL_C_EVENT ? TRUE : FALSE; }

}  // namespace

int main()
{
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    const bool no_line_input = arguments != nullptr && count == 4 && std::wcscmp(arguments[1], L"--no-line-input") == 0;
    if (arguments == nullptr || count != (no_line_input ? 4 : 3)) {
        std::fputs("usage: console_keys [--no-line-input] <keys> <program>\n", stderr);
        return 2;
    }
    const wchar_t* const keys = arguments[count - 2];
    const wchar_t* const program = arguments[count - 1];
    SetConsoleCtrlHandler(outlive_interrupt, TRUE);
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD line_modes = 0;
    GetConsoleMode(input, &line_modes);
    if (no_line_input) SetConsoleMode(input, line_modes & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT));
    const console_state before = current_state();
    for (const wchar_t* key = keys; *key != L'\0'; ++key) press(*key);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (CreateProcessW(program, nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process) == 0) {
        std::fputs("cannot start program\n", stderr);
        return 2;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);

    const console_state after = current_state();
    if (!(after == before))
        std::fprintf(stderr, "console changed: modes %lu %lu, code pages %u %u, were %lu %lu, %u %u\n",
                     after.input_mode, after.output_mode, after.input_code_page, after.output_code_page,
                     before.input_mode, before.output_mode, before.input_code_page, before.output_code_page);
    SetConsoleMode(input, line_modes);
    return static_cast<int>(status);
}
