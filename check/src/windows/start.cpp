// Starting a program on Windows, with its limits:
//   CreateJobObjectW, SetInformationJobObject  a job that limits its memory and processes, and
//                                          ends all it starts with it
//   InitializeProcThreadAttributeList, UpdateProcThreadAttribute, CreateProcessW (CREATE_SUSPENDED),
//   AssignProcessToJobObject, ResumeThread start it, with no shell, in the job, inheriting only its
//                                          own pipes (other sessions start programs at the same time)
#include "internal.hpp"

namespace check::os::detail {

namespace {

// A program that starts processes in a loop is stopped at this many.
constexpr DWORD process_limit = 64;
// ProcThreadAttributePseudoConsole (22), an input attribute; named by the
// headers only for Windows 10.
constexpr DWORD_PTR pseudo_console_attribute = 0x20016;

}  // namespace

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

start_error why_not_started(DWORD error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME: return {start_failure::no_such_file};
    case ERROR_ACCESS_DENIED: return {start_failure::not_executable};
    case ERROR_BAD_EXE_FORMAT:
    case ERROR_BAD_FORMAT:
    case ERROR_EXE_MACHINE_TYPE_MISMATCH:
    case ERROR_EXE_MARKED_INVALID: return {start_failure::not_a_program};
    default: SetLastError(error); return {start_failure::other, last_error()};
    }
}

}  // namespace check::os::detail
