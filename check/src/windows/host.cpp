// What the checker itself asks of Windows:
//   CommandLineToArgvW                     its arguments in UTF-16
//   GetConsoleOutputCP, SetConsoleOutputCP  UTF-8 on the console while the checker runs
//   GetSystemInfo, CreateThread            the processors and threads it checks on
//   SearchPathW, GetFileAttributesW        the C and C++ compilers on PATH and where IDEs install them
#include "internal.hpp"

#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace check::os {

const char* const executable_suffix = ".exe";

namespace {

UINT original_output_page = 0;

void restore_output_page() { SetConsoleOutputCP(original_output_page); }

}  // namespace

std::vector<std::string> arguments(int, char**)
{
    int count = 0;
    wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> out;
    for (int i = 1; i < count; ++i) out.push_back(detail::narrow(words[i]));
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

std::vector<std::string> compilers(language source)
{
    const wchar_t* name = source == language::cpp ? L"g++.exe" : L"gcc.exe";
    std::vector<std::string> found;
    wchar_t path[MAX_PATH];
    std::wstring search(GetEnvironmentVariableW(L"PATH", nullptr, 0), L'\0');
    GetEnvironmentVariableW(L"PATH", search.data(), static_cast<DWORD>(search.size()));
    if (!search.empty() && SearchPathW(search.c_str(), name, nullptr, MAX_PATH, path, nullptr) > 0)
        found.push_back(detail::narrow(path));
    for (const wchar_t* folder :
         {L"C:\\Program Files (x86)\\Dev-Cpp\\MinGW64\\bin\\", L"C:\\Program Files\\Dev-Cpp\\MinGW64\\bin\\",
          L"C:\\Program Files\\CodeBlocks\\MinGW\\bin\\", L"C:\\Program Files (x86)\\CodeBlocks\\MinGW\\bin\\"}) {
        const std::wstring installed = std::wstring(folder) + name;
        const DWORD attributes = GetFileAttributesW(installed.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
            found.push_back(detail::narrow(installed));
    }
    return found;
}

std::vector<std::string> link_options() { return {"-static"}; }

std::vector<std::string> python_command() { return {"py", "-3"}; }

}  // namespace check::os
