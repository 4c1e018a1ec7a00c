// Watching a program on Windows:
//   NtQueryInformationFile (ntdll, looked up)  whether the program waits in a read of its input,
//                                          tried once on a pipe of our own (CreateThread)
//   QueryInformationJobObject, K32GetProcessMemoryInfo, GetProcessTimes
//                                          the processor time and memory it and all it started used
//   OpenProcess, QueryFullProcessImageNameW which of the job's processes still run, and what they are
//   CreateIoCompletionPort, SetInformationJobObject, GetQueuedCompletionStatus
//                                          the job's word that it refused memory at its limit
#include "internal.hpp"

#include <psapi.h>
#include <winternl.h>

#include <algorithm>
#include <array>
#include <cstring>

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

bool runs_besides_console_hosts(HANDLE job)
{
    // JOBOBJECT_BASIC_PROCESS_ID_LIST as it lies in memory: its two counts
    // in the first word, then the ids, with room for the most processes a
    // job may hold (a job that holds more fails the query, and runs more
    // than a console host). Its ids are read from the words: the header's
    // array of one would have them read past its end.
    std::array<ULONG_PTR, 1 + process_limit> words{};
    if (!QueryInformationJobObject(job, JobObjectBasicProcessIdList, words.data(), sizeof words, nullptr)) return true;
    DWORD counts[2];  // NumberOfAssignedProcesses, NumberOfProcessIdsInList
    std::memcpy(counts, words.data(), sizeof counts);
    for (DWORD i = 0; i < counts[1] && i < process_limit; ++i) {
        handle process(
            OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, static_cast<DWORD>(words[1 + i])));
        if (!process) {
            if (GetLastError() == ERROR_INVALID_PARAMETER) continue;  // gone already
            return true;
        }
        if (WaitForSingleObject(process.get(), 0) == WAIT_OBJECT_0) continue;
        wchar_t path[MAX_PATH];
        DWORD size = MAX_PATH;
        if (!QueryFullProcessImageNameW(process.get(), 0, path, &size)) return true;
        std::wstring name(path, size);
        name.erase(0, name.find_last_of(L'\\') + 1);
        // Compared without case, the ASCII letters alone: no locale needed.
        for (wchar_t& c : name)
            if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
        if (name != L"conhost.exe") return true;
    }
    return false;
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
