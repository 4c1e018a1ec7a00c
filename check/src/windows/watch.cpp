// Watching a program on Windows:
//   NtQueryInformationFile (ntdll, looked up)  whether the program waits in a read of its input,
//                                          tried once on a pipe of our own (CreateThread)
//   QueryInformationJobObject, K32GetProcessMemoryInfo, GetProcessTimes
//                                          the processor time and memory it and all it started used
//   CreateIoCompletionPort, SetInformationJobObject, GetQueuedCompletionStatus
//                                          the job's word that it refused memory at its limit
#include "internal.hpp"

#include <psapi.h>
#include <winternl.h>

#include <algorithm>

namespace check::os::detail {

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

namespace {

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

}  // namespace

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

std::size_t peak_memory(HANDLE job, HANDLE process)
{
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION used{};
    QueryInformationJobObject(job, JobObjectExtendedLimitInformation, &used, sizeof used, nullptr);
    PROCESS_MEMORY_COUNTERS counters{};
    if (!K32GetProcessMemoryInfo(process, &counters, sizeof counters)) counters.PeakPagefileUsage = 0;
    return std::max({used.PeakJobMemoryUsed, used.PeakProcessMemoryUsed, counters.PeakPagefileUsage});
}

handle limits_port(HANDLE job)
{
    handle port(CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 1));
    JOBOBJECT_ASSOCIATE_COMPLETION_PORT associated{};
    associated.CompletionPort = port.get();
    if (port &&
        !SetInformationJobObject(job, JobObjectAssociateCompletionPortInformation, &associated, sizeof associated))
        port.reset();
    return port;
}

bool memory_refused(HANDLE port)
{
    DWORD message = 0;
    ULONG_PTR key = 0;
    OVERLAPPED* detail = nullptr;
    bool refused = false;
    while (port != nullptr && GetQueuedCompletionStatus(port, &message, &key, &detail, 0))
        refused =
            refused || message == JOB_OBJECT_MSG_JOB_MEMORY_LIMIT || message == JOB_OBJECT_MSG_PROCESS_MEMORY_LIMIT;
    return refused;
}

}  // namespace check::os::detail

namespace check::os {

bool tells_waiting()
{
    static const bool tells = detail::pipes_tell_readers();
    return tells;
}

}  // namespace check::os
