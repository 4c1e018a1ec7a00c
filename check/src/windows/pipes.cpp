// The program's pipes on Windows:
//   CreatePipe, SetHandleInformation       its input, output and errors, of which it inherits
//                                          its ends only
//   PeekNamedPipe, ReadFile                what they hold, read without blocking (anonymous
//                                          pipes have no waiting with a time limit, so the
//                                          output is polled)
#include "internal.hpp"

#include <algorithm>

namespace check::os::detail {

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

}  // namespace check::os::detail
