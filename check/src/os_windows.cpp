// The checker's system calls on Windows:
//   CreatePipe, SetNamedPipeHandleState    the program's input, output and errors; our end of its
//                                          input never blocks (PIPE_NOWAIT)
//   NtQueryInformationFile (ntdll, looked up)  whether the program waits in a read of its input,
//                                          tried once on a pipe of our own (CreateThread)
//   CreatePseudoConsole (looked up)        a game's console, on Windows 10 1809 and later
//   CreateJobObjectW, SetInformationJobObject, QueryInformationJobObject, K32GetProcessMemoryInfo,
//   GetProcessTimes                        its limits and what it used, and all it starts ended
//                                          with it
//   InitializeProcThreadAttributeList, UpdateProcThreadAttribute, CreateProcessW (CREATE_SUSPENDED),
//   AssignProcessToJobObject, ResumeThread start it, with no shell, in the job, inheriting only its
//                                          own pipes (other sessions start programs at the same time)
//   PeekNamedPipe, ReadFile, WriteFile     talk to it (anonymous pipes have no waiting with a time
//                                          limit, so the output is polled)
//   WaitForSingleObject, TerminateJobObject, GetExitCodeProcess
//                                          end it with everything it started
//   GetConsoleOutputCP, SetConsoleOutputCP  UTF-8 on the console while the checker runs
//   GetModuleFileNameW, FreeConsole, AttachConsole, WriteConsoleInputW
//                                          a key pressed in the hidden console of a program off a
//                                          pseudo-console, by a copy of the checker that attaches to it
// Functions newer than Windows 7 are looked up where they exist, never imported.
#include "os.hpp"

#include <windows.h>

#include <psapi.h>
#include <shellapi.h>
#include <winternl.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace check::os {

const char* const executable_suffix = ".exe";

namespace {

using namespace std::chrono_literals;

// How long a program that the system cannot see waiting may stay silent
// before it is taken as waiting for input (while it has an input to wait
// for).
constexpr auto quiet_wait = 200ms;
// The same before it has written anything or been typed to: its start,
// loading its libraries (under Wine, a second system's process), is a
// silence longer than any answer.
constexpr auto start_quiet_wait = 1s;
// How long a pseudo-console's output may pause, once the program has ended,
// before all it drew is taken as shown.
constexpr auto console_settle = 50ms;
// How long the output may stay open after the program has ended before
// what it started is taken as holding it.
constexpr auto output_release = 100ms;
// A program that starts processes in a loop is stopped at this many.
constexpr DWORD process_limit = 64;
// A pseudo-console wide enough that a line is never wrapped in practice.
constexpr COORD console_size{1024, 32};
// ProcThreadAttributePseudoConsole (22), an input attribute; named by the
// headers only for Windows 10.
constexpr DWORD_PTR pseudo_console_attribute = 0x20016;

class handle {
public:
    handle() = default;
    explicit handle(HANDLE h) : h_(h == INVALID_HANDLE_VALUE ? nullptr : h) {}
    handle(handle&& other) noexcept : h_(std::exchange(other.h_, nullptr)) {}
    handle& operator=(handle&& other) noexcept
    {
        std::swap(h_, other.h_);
        return *this;
    }
    ~handle() { reset(); }
    void reset()
    {
        if (h_ != nullptr) CloseHandle(h_);
        h_ = nullptr;
    }
    HANDLE get() const { return h_; }
    HANDLE* out() { return &h_; }
    explicit operator bool() const { return h_ != nullptr; }

private:
    HANDLE h_ = nullptr;
};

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

// Looks a function up where this Windows has it.
template <typename function> function look_up(const wchar_t* module, const char* name)
{
    const HMODULE loaded = GetModuleHandleW(module);
    return loaded == nullptr ? nullptr
                             : reinterpret_cast<function>(reinterpret_cast<void*>(GetProcAddress(loaded, name)));
}

bool under_wine() { return look_up<void (*)()>(L"ntdll.dll", "wine_get_version") != nullptr; }

// How much of a pipe's quota is taken, seen from its writing end: by what
// it holds unread or, while a read waits on it empty, by the size the read
// asks for (Windows's pipes charge a waiting read as they charge data). The
// reading end, which a program may be blocked on, is never looked at: a
// look would wait for its read to end.
bool quota_taken(HANDLE writing_end, ULONG& taken)
{
    using query_function = NTSTATUS(NTAPI*)(HANDLE, PIO_STATUS_BLOCK, PVOID, ULONG, FILE_INFORMATION_CLASS);
    static const auto query = look_up<query_function>(L"ntdll.dll", "NtQueryInformationFile");
    FILE_PIPE_LOCAL_INFORMATION state{};
    IO_STATUS_BLOCK status{};
    if (query == nullptr || query(writing_end, &status, &state, sizeof state, FilePipeLocalInformation) < 0)
        return false;
    // The quota of the way this end writes, whichever of the two the system
    // names so from this end (CreatePipe gives both the same).
    const ULONG quota = std::max(state.InboundQuota, state.OutboundQuota);
    if (state.WriteQuotaAvailable > quota) return false;
    taken = quota - state.WriteQuotaAvailable;
    return true;
}

DWORD WINAPI read_one_byte(void* pipe)
{
    char byte = 0;
    DWORD got = 0;
    ReadFile(static_cast<HANDLE>(pipe), &byte, 1, &got, nullptr);
    return 0;
}

// Tries the pipe system on a pipe of its own: an empty pipe with no reader
// has its whole quota free, and a read waiting on it takes part of it.
// Windows does so; Wine 8 always reports no quota free at all.
bool pipes_tell_readers()
{
    handle reading, writing;
    ULONG taken = 1;
    if (!CreatePipe(reading.out(), writing.out(), nullptr, 0) || !quota_taken(writing.get(), taken) || taken != 0)
        return false;
    handle reader(CreateThread(nullptr, 0, read_one_byte, reading.get(), 0, nullptr));
    if (!reader) return false;
    for (int i = 0; i < 200 && taken == 0; ++i) {
        Sleep(1);
        if (!quota_taken(writing.get(), taken)) break;
    }
    DWORD written = 0;
    WriteFile(writing.get(), "", 1, &written, nullptr);
    WaitForSingleObject(reader.get(), INFINITE);
    return taken > 0;
}

// The pseudo-console of Windows 10 1809 and later. Wine has one, but a
// program started on it gets no standard handles, so there it is not used.
struct pseudo_console_functions {
    using create_function = HRESULT(WINAPI*)(COORD, HANDLE, HANDLE, DWORD, void**);
    using close_function = void(WINAPI*)(void*);
    create_function create = nullptr;
    close_function close = nullptr;
};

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

// Turns what a pseudo-console draws back into the text the program wrote:
// escape sequences dropped, the cursor's moves to the right as the blanks
// they stand for, a move to a lower row as line breaks, CR LF as "\n".
class console_text {
public:
    std::string feed(std::string_view drawn)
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

private:
    // Takes what starts at `i` into `out`; returns how many bytes it used, 0
    // when they are not all there yet.
    std::size_t take(std::size_t i, std::string& out)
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
    std::size_t control(std::size_t i, std::string& out)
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
    void line_break(std::string& out)
    {
        out += '\n';
        row_ = std::min(row_ + 1, static_cast<unsigned long>(console_size.Y - 1));
        column_ = 0;
    }

    // A move up or to the left cannot be written as text, and is left out.
    void move_to(unsigned long row, unsigned long column, std::string& out)
    {
        while (row_ < row && row < static_cast<unsigned long>(console_size.Y)) line_break(out);
        if (row == row_ && column > column_ && column < static_cast<unsigned long>(console_size.X)) {
            out.append(column - column_, ' ');
            column_ = column;
        }
    }

    std::string pending_;
    unsigned long row_ = 0;
    unsigned long column_ = 0;
};

// Reads what the pipe holds now, up to `limit` bytes, without blocking;
// false once its writers are all gone and it is empty.
bool read_available(HANDLE pipe, std::string& out, std::size_t limit)
{
    DWORD available = 0;
    if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr)) return false;
    char buffer[65536];
    while (available > 0 && limit > 0) {
        DWORD got = 0;
        const DWORD wanted = static_cast<DWORD>(std::min({sizeof buffer, limit, std::size_t{available}}));
        if (!ReadFile(pipe, buffer, wanted, &got, nullptr) || got == 0) return false;
        out.append(buffer, got);
        available -= got;
        limit -= got;
    }
    return true;
}

// Processor time, in 100-nanosecond units, used so far by all the job's
// processes, or at least by the program (Wine keeps no count for a job).
unsigned long long processor_time(HANDLE job, HANDLE process)
{
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION used{};
    QueryInformationJobObject(job, JobObjectBasicAccountingInformation, &used, sizeof used, nullptr);
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) kernel = user = FILETIME{};
    const auto ticks = [](const FILETIME& t) {
        return (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    };
    return std::max(static_cast<unsigned long long>(used.TotalUserTime.QuadPart + used.TotalKernelTime.QuadPart),
                    ticks(kernel) + ticks(user));
}

// The most memory committed at once by the job, or at least by the program
// (Wine keeps no count for a job), while the program has not been ended.
std::size_t peak_memory(HANDLE job, HANDLE process)
{
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION used{};
    QueryInformationJobObject(job, JobObjectExtendedLimitInformation, &used, sizeof used, nullptr);
    PROCESS_MEMORY_COUNTERS counters{};
    if (!K32GetProcessMemoryInfo(process, &counters, sizeof counters)) counters.PeakPagefileUsage = 0;
    return std::max({used.PeakJobMemoryUsed, used.PeakProcessMemoryUsed, counters.PeakPagefileUsage});
}

// The job that holds the program and all it starts: ended when its last
// handle closes, with its memory and its number of processes limited, and
// no error window for a program that crashes.
handle make_job(std::size_t memory_limit)
{
    handle job(CreateJobObjectW(nullptr, nullptr));
    if (!job) return job;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE |
                                              JOB_OBJECT_LIMIT_DIE_ON_UNHANDLED_EXCEPTION |
                                              JOB_OBJECT_LIMIT_ACTIVE_PROCESS;
    limits.BasicLimitInformation.ActiveProcessLimit = process_limit;
    if (memory_limit > 0) {
        limits.BasicLimitInformation.LimitFlags |= JOB_OBJECT_LIMIT_JOB_MEMORY;
        limits.JobMemoryLimit = memory_limit;
    }
    if (!SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
        // Wine refuses the flags it does not know; the job still ends all it holds.
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits);
    }
    return job;
}

// A pipe whose other end a program inherits.
struct pipe_pair {
    handle ours;
    handle theirs;
};

bool make_pipe(pipe_pair& pipe, bool theirs_reads)
{
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE reading = nullptr, writing = nullptr;
    if (!CreatePipe(&reading, &writing, &inherited, 0)) return false;
    pipe.ours = handle(theirs_reads ? writing : reading);
    pipe.theirs = handle(theirs_reads ? reading : writing);
    SetHandleInformation(pipe.ours.get(), HANDLE_FLAG_INHERIT, 0);
    return true;
}

// What the program runs on: its pipes, or a pseudo-console and the pipes
// that draw it, and always a pipe for its errors.
struct channels {
    pipe_pair input, output, errors;
    void* console = nullptr;
};

// Starts the command suspended, inheriting only `inherited`, assigns it to
// the job, and lets it run.
bool start_process(const std::vector<std::string>& command, HANDLE job, const channels& on,
                   PROCESS_INFORMATION& started)
{
    std::vector<HANDLE> inherited{on.errors.theirs.get()};
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    // On a pseudo-console the program's input and output are the console's,
    // which the system gives it in place of a null handle (and its errors
    // still go to their pipe).
    startup.StartupInfo.hStdInput = on.console != nullptr ? nullptr : on.input.theirs.get();
    startup.StartupInfo.hStdOutput = on.console != nullptr ? nullptr : on.output.theirs.get();
    startup.StartupInfo.hStdError = on.errors.theirs.get();
    if (on.console == nullptr) inherited = {on.input.theirs.get(), on.output.theirs.get(), on.errors.theirs.get()};

    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 2, 0, &size);
    std::vector<char> storage(size);
    auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.data());
    if (!InitializeProcThreadAttributeList(attributes, 2, 0, &size)) return false;
    startup.lpAttributeList = attributes;
    bool ready = UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited.data(),
                                           inherited.size() * sizeof(HANDLE), nullptr, nullptr);
    if (on.console != nullptr)
        ready = ready && UpdateProcThreadAttribute(attributes, 0, pseudo_console_attribute, on.console,
                                                   sizeof on.console, nullptr, nullptr);

    std::wstring line;
    for (const std::string& word : command) line += (line.empty() ? L"" : L" ") + quoted(wide(word));
    // Off a pseudo-console the program has a console with no window of its
    // own, so that getch() or a command it starts never reaches the
    // checker's console nor opens a window.
    const DWORD flags =
        CREATE_SUSPENDED | EXTENDED_STARTUPINFO_PRESENT | (on.console != nullptr ? 0 : CREATE_NO_WINDOW);
    ready = ready && CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, flags, nullptr, nullptr,
                                    &startup.StartupInfo, &started);
    DeleteProcThreadAttributeList(attributes);
    if (!ready) return false;
    // In the job before it runs, so that nothing it starts escapes it.
    AssignProcessToJobObject(job, started.hProcess);
    ResumeThread(started.hThread);
    CloseHandle(started.hThread);
    return true;
}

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

// A process attaches to one console at most, and the checker keeps its own:
// a copy of the checker, with no console of its own, attaches to the
// program's and presses Enter there.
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

class windows_session final : public session {
public:
    windows_session(const session_options& options, bool tells) : options_(options), tells_(tells) {}

    ~windows_session() override
    {
        if (!finished_) finish(clock::now());
    }

    bool start(const std::vector<std::string>& command, std::string& error)
    {
        const auto fail = [&] {
            error = last_error();
            return false;
        };
        job_ = make_job(options_.memory_limit);
        if (!job_ || !make_pipe(on_.input, true) || !make_pipe(on_.output, false) || !make_pipe(on_.errors, false))
            return fail();
        if (options_.console && pseudo_console().create != nullptr &&
            pseudo_console().create(console_size, on_.input.theirs.get(), on_.output.theirs.get(), 0, &on_.console) < 0)
            on_.console = nullptr;
        // Our end of the input never blocks: a program that stops reading
        // cannot hold the checker.
        DWORD mode = PIPE_NOWAIT;
        SetNamedPipeHandleState(on_.input.ours.get(), &mode, nullptr, nullptr);
        // A console's input is read by the console, whatever the program does.
        tells_ = tells_ && on_.console == nullptr;
        PROCESS_INFORMATION started{};
        if (!start_process(command, job_.get(), on_, started)) return fail();
        process_ = handle(started.hProcess);
        // The program and the pseudo-console hold their own copies now.
        on_.input.theirs.reset();
        on_.output.theirs.reset();
        on_.errors.theirs.reset();
        return true;
    }

    // Enter on a console is CR, which its line editing hands the program as
    // a line break; an LF would be a second key.
    void send(std::string_view line) override
    {
        const std::string typed = std::string(line) + (on_.console != nullptr ? "\r" : "\n");
        write_input(typed);
        // The console shows what is typed; the program did not write it.
        if (on_.console != nullptr) echo_ += std::string(line) + "\n";
    }

    void type(std::string_view keys) override { write_input(keys); }

    bool takes_keys() const override { return on_.console != nullptr; }

    turn read(clock::time_point until) override
    {
        turn result;
        const auto ends = [&result](turn_end end) {
            result.end = end;
            return result;
        };
        const auto started = clock::now();
        const unsigned long long processor_at_start = processor_time(job_.get(), process_.get());
        auto heard = clock::time_point::min();
        last_activity_ = std::max(last_activity_, started);
        for (;;) {
            drain_errors();
            if (pump_output(result.text)) heard = last_activity_ = clock::now();
            if (written_ >= options_.output_limit) return ends(turn_end::full);
            const auto now = clock::now();
            if (ended()) {
                if (shown_all(now)) {
                    pump_output(result.text);
                    return ends(turn_end::ended);
                }
            } else if (waits(now, heard)) {
                // What it wrote before it began to read is in the pipe by now.
                pump_output(result.text);
                return ends(turn_end::waiting);
            }
            if (now >= until) {
                const auto wall = static_cast<unsigned long long>((now - started) / 100ns);
                result.busy = (processor_time(job_.get(), process_.get()) - processor_at_start) * 2 >= wall;
                return ends(turn_end::timed_out);
            }
            idle();
        }
    }

    void end_input() override
    {
        if (on_.console != nullptr) {
            write_input("\x1a\r");
            echo_ += "^Z\n";
            return;
        }
        on_.input.ours.reset();
        tells_ = false;
    }

    // On a pseudo-console, Enter typed; otherwise Enter put into the
    // program's hidden console, where getch() and the pause command read it.
    bool press_key() override
    {
        if (on_.console == nullptr) return press_enter_in_console_of(GetProcessId(process_.get()));
        write_input("\r");
        return true;
    }

    ending finish(clock::time_point until) override
    {
        ending result;
        if (finished_) return result;
        finished_ = true;
        while (!ended() && clock::now() < until) {
            drain_errors();
            discard_output();
            Sleep(1);
        }
        if (ended()) result.left_running = left_running();
        result.out_of_memory = peak_memory(job_.get(), process_.get()) >= options_.memory_limit / 10 * 9;
        // Whatever the program started is ended with it; the program itself
        // too where it could not join the job (Windows 7 has no job in a
        // job, should the checker run in one).
        TerminateJobObject(job_.get(), 1);
        TerminateProcess(process_.get(), 1);
        WaitForSingleObject(process_.get(), 5000);
        drain_errors();
        DWORD code = 0;
        GetExitCodeProcess(process_.get(), &code);
        result.code = code;
        // An exception's status is an NTSTATUS error, 0xC.......; a status
        // of -1 (0xFFFFFFFF) is what the program returned.
        result.crashed = (code & 0xF0000000u) == 0xC0000000u;
        result.errors = std::move(errors_);
        close_console();
        return result;
    }

private:
    bool ended() const { return WaitForSingleObject(process_.get(), 0) == WAIT_OBJECT_0; }

    // Once the program has ended: whether all it wrote has come, which a
    // pseudo-console draws a moment after.
    bool shown_all(clock::time_point now)
    {
        if (ended_at_ == clock::time_point::min()) ended_at_ = now;
        return on_.console == nullptr || now - std::max(ended_at_, last_activity_) >= console_settle;
    }

    // Whether the program waits for input: seen in its input pipe, or taken
    // from its silence since it was last `heard` where the pipe cannot tell.
    bool waits(clock::time_point now, clock::time_point heard)
    {
        if (reads_input()) return true;
        // Where the pipe cannot tell, silence since the turn began or the
        // program last wrote: a C program's output to a pipe waits in its
        // buffer, so that nothing may be heard before it reads.
        const auto quiet = written_ == 0 && !typed_to_ ? start_quiet_wait : quiet_wait;
        return (!tells_ || input_unsure_) && on_.input.ours && now - std::max(heard, last_activity_) >= quiet;
    }

    // Whether the program waits in a read of its input pipe. More of the
    // pipe's quota taken than it can hold unread is a read waiting on it
    // empty; a read asks for a buffer's size (4096 bytes for the C runtime),
    // more than a line. Less could be either (a program reading a byte at a
    // time), and is left to the program's silence.
    bool reads_input()
    {
        ULONG taken = 0;
        if (!tells_ || !quota_taken(on_.input.ours.get(), taken)) return false;
        const bool waits = taken > unread_at_most_;
        if (waits || taken == 0) unread_at_most_ = 0;
        input_unsure_ = taken > 0 && !waits;
        return waits;
    }

    // Short waits at first, since a program answers a line in a moment;
    // longer ones (a timer tick) once it has been quiet a while.
    void idle() const
    {
        if (clock::now() - last_activity_ < 5ms)
            SwitchToThread();
        else
            Sleep(1);
    }

    // Writes to the program's input, waiting while its pipe is full, but
    // never past the moment it ends or a second of not reading.
    void write_input(std::string_view bytes)
    {
        auto last_progress = clock::now();
        while (!bytes.empty() && on_.input.ours && !ended() && clock::now() - last_progress < 1s) {
            DWORD written = 0;
            if (!WriteFile(on_.input.ours.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr))
                return;
            if (written > 0) last_progress = clock::now();
            typed_to_ = typed_to_ || written > 0;
            unread_at_most_ += written;
            bytes.remove_prefix(written);
            if (!bytes.empty()) Sleep(1);
        }
        last_activity_ = clock::now();
    }

    // Adds what the program wrote since the last look; true when it wrote
    // text.
    bool pump_output(std::string& text)
    {
        if (!on_.output.ours) return false;
        std::string got;
        if (!read_available(on_.output.ours.get(), got,
                            options_.output_limit - std::min(written_, options_.output_limit)))
            on_.output.ours.reset();
        if (on_.console != nullptr) got = without_echo(console_.feed(got));
        written_ += got.size();
        text += got;
        return !got.empty();
    }

    // Drops the start of the text that is the console's echo of the typed lines.
    std::string without_echo(std::string text)
    {
        std::size_t same = 0;
        while (same < text.size() && same < echo_.size() && text[same] == echo_[same]) ++same;
        // Text that is not the echo means the echo is not coming (a program
        // that turned it off, or reads keys).
        echo_ = same == text.size() ? echo_.substr(same) : "";
        return text.substr(same);
    }

    void drain_errors()
    {
        if (!on_.errors.ours) return;
        std::string got;
        if (!read_available(on_.errors.ours.get(), got, SIZE_MAX)) on_.errors.ours.reset();
        if (errors_.size() < options_.errors_limit)
            errors_.append(got, 0, std::min(got.size(), options_.errors_limit - errors_.size()));
    }

    void discard_output()
    {
        std::string ignored;
        if (on_.output.ours && !read_available(on_.output.ours.get(), ignored, SIZE_MAX)) on_.output.ours.reset();
    }

    // Once the program has ended: whether what it started still holds its
    // output (the pipe keeps a writer a while after) or, on a pseudo-console
    // that stays open anyway, still runs in the job. A console with no
    // window (Wine's) lets the output go a moment after the program.
    bool left_running()
    {
        if (on_.console != nullptr) {
            JOBOBJECT_BASIC_ACCOUNTING_INFORMATION job{};
            QueryInformationJobObject(job_.get(), JobObjectBasicAccountingInformation, &job, sizeof job, nullptr);
            return job.ActiveProcesses > 0;
        }
        const auto until = clock::now() + output_release;
        for (discard_output(); on_.output.ours && clock::now() < until; discard_output()) Sleep(1);
        return static_cast<bool>(on_.output.ours);
    }

    // Closing our end of its output first lets the console end at once, with
    // nobody left to read what it still draws.
    void close_console()
    {
        on_.output.ours.reset();
        on_.input.ours.reset();
        if (on_.console != nullptr) pseudo_console().close(on_.console);
        on_.console = nullptr;
    }

    session_options options_;
    bool tells_;
    handle job_;
    handle process_;
    channels on_;
    std::size_t unread_at_most_ = 0;  // what its input may hold unread: written since last seen empty
    bool input_unsure_ = false;       // its input's quota did not tell whether it waits
    console_text console_;
    std::string echo_;  // typed lines the console has yet to show
    std::string errors_;
    std::size_t written_ = 0;  // all it has written, against the output limit
    bool typed_to_ = false;    // whether any input has reached it
    clock::time_point last_activity_ = clock::now();
    clock::time_point ended_at_ = clock::time_point::min();  // when read() first saw it ended
    bool finished_ = false;
};

UINT original_output_page = 0;

void restore_output_page() { SetConsoleOutputCP(original_output_page); }

}  // namespace

std::unique_ptr<session> start(const std::vector<std::string>& command, const session_options& options,
                               std::string& error)
{
    auto started = std::make_unique<windows_session>(options, tells_waiting());
    if (!started->start(command, error)) return nullptr;
    return started;
}

bool tells_waiting()
{
    static const bool tells = pipes_tell_readers();
    return tells;
}

// The arguments as the command line holds them, in UTF-16: argv has them in
// the ANSI code page, which loses a path's letters outside it.
void serve_own_request()
{
    int count = 0;
    wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
    const bool asked = count == 3 && std::wstring(words[1]) == enter_request;
    const DWORD process = asked ? static_cast<DWORD>(std::wcstoul(words[2], nullptr, 10)) : 0;
    LocalFree(words);
    if (!asked) return;
    FreeConsole();
    ExitProcess(AttachConsole(process) && press_enter_here() ? 0 : 1);
}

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

unsigned processors()
{
    SYSTEM_INFO system{};
    GetSystemInfo(&system);
    return std::max(1u, static_cast<unsigned>(system.dwNumberOfProcessors));
}

// Windows' own threads: the MinGW build's C++ library has no std::thread.
void in_parallel(std::size_t count, unsigned jobs, const std::function<void(std::size_t)>& work)
{
    struct shared {
        std::size_t count;
        const std::function<void(std::size_t)>& work;
        volatile LONG64 next = 0;
    } state{count, work};
    const auto run = [](void* argument) -> DWORD {
        auto& s = *static_cast<shared*>(argument);
        for (auto i = static_cast<std::size_t>(InterlockedIncrement64(&s.next) - 1); i < s.count;
             i = static_cast<std::size_t>(InterlockedIncrement64(&s.next) - 1))
            s.work(i);
        return 0;
    };
    std::vector<HANDLE> threads;
    for (unsigned j = 0; j < std::max(1u, jobs); ++j) {
        HANDLE thread = CreateThread(nullptr, 0, run, &state, 0, nullptr);
        if (thread != nullptr) threads.push_back(thread);
    }
    // Where no thread could start, the work is done here.
    if (threads.empty()) run(&state);
    for (HANDLE thread : threads) {
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
    }
}

std::vector<std::string> c_compilers()
{
    std::vector<std::string> found;
    wchar_t path[MAX_PATH];
    std::wstring search(GetEnvironmentVariableW(L"PATH", nullptr, 0), L'\0');
    GetEnvironmentVariableW(L"PATH", search.data(), static_cast<DWORD>(search.size()));
    if (!search.empty() && SearchPathW(search.c_str(), L"gcc.exe", nullptr, MAX_PATH, path, nullptr) > 0)
        found.push_back(narrow(path));
    for (const char* installed :
         {"C:\\Program Files (x86)\\Dev-Cpp\\MinGW64\\bin\\gcc.exe",
          "C:\\Program Files\\Dev-Cpp\\MinGW64\\bin\\gcc.exe", "C:\\Program Files\\CodeBlocks\\MinGW\\bin\\gcc.exe",
          "C:\\Program Files (x86)\\CodeBlocks\\MinGW\\bin\\gcc.exe"}) {
        const DWORD attributes = GetFileAttributesW(wide(installed).c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
            found.push_back(installed);
    }
    return found;
}

}  // namespace check::os
