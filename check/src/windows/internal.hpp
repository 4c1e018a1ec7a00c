// What the Windows pieces of the checker's system part share: handles,
// text in UTF-16 (windows/utf16.hpp, text.cpp), the program's pipes (pipes.cpp), its
// consoles (console.cpp), what its job and pipes tell of it (watch.cpp) and
// its start (start.cpp), which the session (session.cpp) ties together.
// Functions newer than Windows 7 are looked up where they exist, never imported.
#pragma once

#include "os.hpp"
#include "windows/utf16.hpp"

#include <windows.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace check::os::detail {

// A pseudo-console wide enough that a line is never wrapped in practice.
constexpr COORD console_size{1024, 32};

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

// ---- text -----------------------------------------------------------------

using quaderno::windows::narrow;
using quaderno::windows::wide;

// Returns the system's message for the last error, on one line.
std::string last_error();

// Quotes an argument so that the program's C runtime reads it back as it is:
// in double quotes when it holds a blank or a quote, each quote escaped by a
// backslash and the backslashes before a quote (or the closing one) doubled.
std::wstring quoted(const std::wstring& argument);

// Looks a function up where this Windows has it.
template <typename function> function look_up(const wchar_t* module, const char* name)
{
    const HMODULE loaded = GetModuleHandleW(module);
    return loaded == nullptr ? nullptr
                             : reinterpret_cast<function>(reinterpret_cast<void*>(GetProcAddress(loaded, name)));
}

// ---- pipes ----------------------------------------------------------------

// A pipe whose other end a program inherits.
struct pipe_pair {
    handle ours;
    handle theirs;
};

bool make_pipe(pipe_pair& pipe, bool theirs_reads);

// Reads what the pipe holds now, up to `limit` bytes, without blocking;
// false once its writers are all gone and it is empty.
bool read_available(HANDLE pipe, std::string& out, std::size_t limit);

// ---- consoles -------------------------------------------------------------

// The pseudo-console of Windows 10 1809 and later. Wine has one, but a
// program started on it gets no standard handles, so there it is not used.
struct pseudo_console_functions {
    using create_function = HRESULT(WINAPI*)(COORD, HANDLE, HANDLE, DWORD, void**);
    using close_function = void(WINAPI*)(void*);
    create_function create = nullptr;
    close_function close = nullptr;
};

const pseudo_console_functions& pseudo_console();

// Turns what a pseudo-console draws back into the text the program wrote:
// escape sequences dropped, the cursor's moves to the right as the blanks
// they stand for, a move to a lower row as line breaks, CR LF as "\n".
class console_text {
public:
    std::string feed(std::string_view drawn);

private:
    std::size_t take(std::size_t i, std::string& out);
    std::size_t control(std::size_t i, std::string& out);
    void line_break(std::string& out);
    void move_to(unsigned long row, unsigned long column, std::string& out);

    std::string pending_;
    unsigned long row_ = 0;
    unsigned long column_ = 0;
};

// A process attaches to one console at most, and the checker keeps its own:
// a copy of the checker, with no console of its own, attaches to the
// program's and presses Enter there.
bool press_enter_in_console_of(DWORD process);

// ---- watching -------------------------------------------------------------

// How much of a pipe's quota is taken, seen from its writing end: by what
// it holds unread or, while a read waits on it empty, by the size the read
// asks for (Windows's pipes charge a waiting read as they charge data). The
// reading end, which a program may be blocked on, is never looked at: a
// look would wait for its read to end.
bool quota_taken(HANDLE writing_end, ULONG& taken);

// Processor time, in 100-nanosecond units, used so far by all the job's
// processes, or at least by the program (Wine keeps no count for a job).
unsigned long long processor_time(HANDLE job, HANDLE process);

// The most memory committed at once by the job, or at least by the program
// (Wine keeps no count for a job), while the program has not been ended.
std::size_t peak_memory(HANDLE job, HANDLE process);

// A completion port on which the job tells of its limits; empty when it
// cannot be had.
handle limits_port(HANDLE job);

// Whether the job has told on its port that it refused memory at its limit
// (an allocation of its program, or of what it started, that failed).
bool memory_refused(HANDLE port);

// ---- starting -------------------------------------------------------------

// The job that holds the program and all it starts: ended when its last
// handle closes, with its memory and its number of processes limited, and
// no error window for a program that crashes.
handle make_job(std::size_t memory_limit);

// What the program runs on: its pipes, or a pseudo-console and the pipes
// that draw it, and always a pipe for its errors.
struct channels {
    pipe_pair input, output, errors;
    void* console = nullptr;
};

// Starts the command suspended, inheriting only `inherited`, assigns it to
// the job, and lets it run; false, with the system's error in GetLastError,
// when it cannot.
bool start_process(const std::vector<std::string>& command, HANDLE job, const channels& on,
                   PROCESS_INFORMATION& started);

// Says why a program did not start, from the system's error (GetLastError).
start_error why_not_started(DWORD error);

}  // namespace check::os::detail
