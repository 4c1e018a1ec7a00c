// A Windows test helper: runs a program with its standard input on a named
// pipe in message mode, as some parents give it, and sends it this helper's
// own standard input as one message, then ends the pipe.
//
//   message_pipe <program>
//
// The program's output and errors go where this helper's go. Returns the
// program's exit status.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

std::string read_all_input()
{
    std::string data;
    char part[65536];
    DWORD got = 0;
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), part, sizeof part, &got, nullptr) != 0 && got > 0)
        data.append(part, got);
    return data;
}

// Returns a copy of a standard handle that the program inherits.
HANDLE inheritable(DWORD which)
{
    HANDLE copy = nullptr;
    DuplicateHandle(GetCurrentProcess(), GetStdHandle(which), GetCurrentProcess(), &copy, 0, TRUE,
                    DUPLICATE_SAME_ACCESS);
    return copy;
}

}  // namespace

int main()
{
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (arguments == nullptr || count != 2) {
        std::fputs("usage: message_pipe <program>\n", stderr);
        return 2;
    }
    const std::string message = read_all_input();

    wchar_t name[64];
    std::swprintf(name, 64, L"\\\\.\\pipe\\message_pipe_%lu", GetCurrentProcessId());
    const HANDLE server = CreateNamedPipeW(name, PIPE_ACCESS_OUTBOUND,
                                           PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT, 1, 0, 0, 0, nullptr);
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    const HANDLE client =
        CreateFileW(name, GENERIC_READ | FILE_WRITE_ATTRIBUTES, 0, &inherited, OPEN_EXISTING, 0, nullptr);
    DWORD mode = PIPE_READMODE_MESSAGE;
    if (server == INVALID_HANDLE_VALUE || client == INVALID_HANDLE_VALUE ||
        SetNamedPipeHandleState(client, &mode, nullptr, nullptr) == 0) {
        std::fputs("cannot make a message pipe\n", stderr);
        return 2;
    }

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = client;
    startup.hStdOutput = inheritable(STD_OUTPUT_HANDLE);
    startup.hStdError = inheritable(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    if (CreateProcessW(arguments[1], nullptr, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process) == 0) {
        std::fputs("cannot start program\n", stderr);
        return 2;
    }
    CloseHandle(client);
    CloseHandle(startup.hStdOutput);
    CloseHandle(startup.hStdError);

    DWORD sent = 0;
    WriteFile(server, message.data(), static_cast<DWORD>(message.size()), &sent, nullptr);
    // The message is read whole before the pipe ends.
    FlushFileBuffers(server);
    CloseHandle(server);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    return static_cast<int>(status);
}
