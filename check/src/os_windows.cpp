// The checker's system calls on Windows:
//   CreatePipe, SetHandleInformation      the program's input and output, only its ends inherited
//   CreateFileW("NUL")                    its standard error, discarded
//   CreateJobObjectW, SetInformationJobObject (KILL_ON_JOB_CLOSE),
//   CreateProcessW (CREATE_SUSPENDED), AssignProcessToJobObject, ResumeThread
//                                         start it, with no shell, in a job that ends all it starts
//   PeekNamedPipe, ReadFile, WriteFile    talk to it with a time limit (anonymous pipes have no
//                                         waiting with a time limit, so the output is polled)
//   GetProcessTimes                       the processor time it has used
//   WaitForSingleObject, TerminateJobObject, GetExitCodeProcess
//                                         end it with everything it started
//   GetConsoleOutputCP, SetConsoleOutputCP  UTF-8 on the console while the checker runs
// A Windows console has no terminal in raw mode to give a program's output,
// so a game's program writes to a pipe as any other.
#include "os.hpp"

#include <windows.h>

#include <shellapi.h>

#include <algorithm>

#include <cstdio>
#include <cstdlib>
#include <thread>

namespace check::os {

struct process::state {
    HANDLE job = nullptr;
    HANDLE process = nullptr;
    HANDLE input = nullptr;   // writing end of the program's standard input
    HANDLE output = nullptr;  // reading end of its standard output
    bool ended = false;
};

namespace {

void close_handle(HANDLE& handle)
{
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    handle = nullptr;
}

std::wstring wide(const std::string& text)
{
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size);
    return out;
}

std::string narrow(const std::wstring& text)
{
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
    return out;
}

// Returns the system's message for the last error, on one line.
std::string last_error()
{
    const DWORD code = GetLastError();
    wchar_t* message = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   code, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
    std::string text = message != nullptr ? narrow(message) : "";
    LocalFree(message);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == '.')) text.pop_back();
    return text.empty() ? "errore " + std::to_string(code) : text;
}

// Quotes an argument so that the program's C runtime reads it back as it is:
// in double quotes when it holds a blank or a quote, each quote escaped by a
// backslash and the backslashes before a quote (or the closing one) doubled.
std::wstring quoted(const std::wstring& argument)
{
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) return argument;
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, L'\\');
    return out + L"\"";
}

UINT original_output_page = 0;

void restore_output_page() { SetConsoleOutputCP(original_output_page); }

}  // namespace

// The arguments as the command line holds them, in UTF-16: argv has them in
// the ANSI code page, which loses a path's letters outside it.
std::vector<std::string> arguments(int, char**)
{
    int count = 0;
    wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> out;
    for (int i = 1; i < count; ++i) out.push_back(narrow(words[i]));
    LocalFree(words);
    return out;
}

// Colours need a console that reads escape sequences, which Windows 7's does
// not: the report has none there.
bool output_is_terminal() { return false; }

void show_utf8()
{
    original_output_page = GetConsoleOutputCP();
    if (original_output_page == 0 || original_output_page == CP_UTF8) return;
    SetConsoleOutputCP(CP_UTF8);
    std::atexit(restore_output_page);
}

std::string crash_name(unsigned code)
{
    char text[32];
    std::snprintf(text, sizeof text, "eccezione 0x%08X", code);
    return text;
}

process::process(std::unique_ptr<state> s) : state_(std::move(s)) {}

std::unique_ptr<process> process::start(const std::vector<std::string>& command, bool, std::string& error)
{
    auto s = std::make_unique<state>();
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE child_input = nullptr;
    HANDLE child_output = nullptr;
    HANDLE child_errors =
        CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited, OPEN_EXISTING, 0, nullptr);
    const auto fail = [&] {
        error = last_error();
        close_handle(child_input);
        close_handle(child_output);
        close_handle(child_errors);
        close_handle(s->input);
        close_handle(s->output);
        close_handle(s->job);
        return nullptr;
    };
    if (!CreatePipe(&child_input, &s->input, &inherited, 0) || !CreatePipe(&s->output, &child_output, &inherited, 0))
        return fail();
    SetHandleInformation(s->input, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(s->output, HANDLE_FLAG_INHERIT, 0);

    s->job = CreateJobObjectW(nullptr, nullptr);
    if (s->job == nullptr) return fail();
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    SetInformationJobObject(s->job, JobObjectExtendedLimitInformation, &limits, sizeof limits);

    std::wstring line;
    for (const std::string& word : command) line += (line.empty() ? L"" : L" ") + quoted(wide(word));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = child_input;
    startup.hStdOutput = child_output;
    startup.hStdError = child_errors;
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr, nullptr, &startup,
                        &started))
        return fail();
    // In the job before it runs, so that nothing it starts escapes it.
    AssignProcessToJobObject(s->job, started.hProcess);
    ResumeThread(started.hThread);
    CloseHandle(started.hThread);
    s->process = started.hProcess;
    close_handle(child_input);
    close_handle(child_output);
    close_handle(child_errors);
    return std::unique_ptr<process>(new process(std::move(s)));
}

process::~process()
{
    bool killed = false;
    if (!state_->ended) finish(clock::now(), killed);
    close_handle(state_->input);
    close_handle(state_->output);
    close_handle(state_->process);
    close_handle(state_->job);
}

bool process::send(std::string_view bytes)
{
    while (!bytes.empty()) {
        DWORD written = 0;
        if (state_->input == nullptr ||
            !WriteFile(state_->input, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr))
            return false;
        bytes.remove_prefix(written);
    }
    return true;
}

void process::close_input() { close_handle(state_->input); }

read_end process::read(std::string& out, clock::time_point until, std::size_t limit, clock::duration quiet)
{
    auto last_heard = clock::time_point::min();
    for (;;) {
        if (out.size() >= limit) return read_end::full;
        if (state_->output == nullptr) return read_end::closed;
        DWORD available = 0;
        if (!PeekNamedPipe(state_->output, nullptr, 0, nullptr, &available, nullptr)) {
            close_handle(state_->output);
            return read_end::closed;
        }
        const auto now = clock::now();
        if (available == 0) {
            if (now >= until) return read_end::deadline;
            if (quiet > clock::duration::zero() && last_heard != clock::time_point::min() && now - last_heard >= quiet)
                return read_end::quiet;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            continue;
        }
        char buffer[65536];
        const DWORD wanted = static_cast<DWORD>(std::min({sizeof buffer, limit - out.size(), std::size_t{available}}));
        DWORD got = 0;
        if (!ReadFile(state_->output, buffer, wanted, &got, nullptr) || got == 0) {
            close_handle(state_->output);
            return read_end::closed;
        }
        out.append(buffer, got);
        last_heard = clock::now();
    }
}

bool process::has_ended() { return WaitForSingleObject(state_->process, 0) == WAIT_OBJECT_0; }

clock::duration process::processor_time()
{
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(state_->process, &created, &exited, &kernel, &user)) return clock::duration::zero();
    const auto ticks = [](const FILETIME& t) {
        return (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    };
    // FILETIME counts 100-nanosecond units.
    return std::chrono::duration_cast<clock::duration>(std::chrono::nanoseconds((ticks(kernel) + ticks(user)) * 100));
}

ending process::finish(clock::time_point until, bool& killed)
{
    state& s = *state_;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - clock::now()).count();
    killed = WaitForSingleObject(s.process, left > 0 ? static_cast<DWORD>(left) : 0) != WAIT_OBJECT_0;
    // Whatever the program started is ended with it.
    TerminateJobObject(s.job, 1);
    WaitForSingleObject(s.process, INFINITE);
    s.ended = true;
    DWORD code = 0;
    GetExitCodeProcess(s.process, &code);
    // An exit code of the form 0xC....... is an exception that ended the program.
    return {(code & 0xC0000000u) == 0xC0000000u, code};
}

}  // namespace check::os
