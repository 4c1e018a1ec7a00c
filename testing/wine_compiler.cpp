// Stands in, under Wine, for MinGW's gcc.exe or g++.exe as Dev-C++ installs
// them, so that quaderno-check.exe compiles a student's source as it does on
// Windows: runs Debian's MinGW-w64 cross compiler (COMPILER), a Linux program
// that a Windows program under Wine can start but not wait for, through
// Wine's own call for that, with the Windows paths among its arguments made
// Linux ones and its messages passed on to this program's standard error.
//
//   gcc.exe ARGUMENTS...   (g++.exe, built with the C++ compiler)
//
// Exit status: 0 when the compiler succeeded, 1 otherwise.
#include <windows.h>

#include <shellapi.h>

#include <string>
#include <vector>

namespace {

using unix_file_name_function = char*(CDECL*)(const wchar_t*);
using spawn_function = LONG(WINAPI*)(char* const*, int);

template <typename function> function wine_function(const wchar_t* module, const char* name)
{
    return reinterpret_cast<function>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(module), name)));
}

std::string utf8(const std::wstring& text)
{
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
    return out;
}

// Returns the Linux name of a Windows path; the path as it is where Wine
// has none.
std::string unix_name(const std::wstring& path)
{
    static const auto convert = wine_function<unix_file_name_function>(L"kernel32.dll", "wine_get_unix_file_name");
    char* name = convert != nullptr ? convert(path.c_str()) : nullptr;
    if (name == nullptr) return utf8(path);
    std::string out = name;
    HeapFree(GetProcessHeap(), 0, name);
    return out;
}

bool is_windows_path(const std::wstring& text)
{
    return text.size() > 2 && text[1] == L':' && (text[2] == L'\\' || text[2] == L'/');
}

// An argument with its Windows path, alone or after -I, made a Linux one.
std::string unix_argument(const std::wstring& argument)
{
    if (is_windows_path(argument)) return unix_name(argument);
    if (argument.starts_with(L"-I") && is_windows_path(argument.substr(2))) return "-I" + unix_name(argument.substr(2));
    return utf8(argument);
}

// Copies the file's bytes to standard error.
void pass_on(const wchar_t* file)
{
    HANDLE in = CreateFileW(file, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (in == INVALID_HANDLE_VALUE) return;
    char buffer[4096];
    DWORD got = 0;
    DWORD written = 0;
    while (ReadFile(in, buffer, sizeof buffer, &got, nullptr) && got > 0)
        WriteFile(GetStdHandle(STD_ERROR_HANDLE), buffer, got, &written, nullptr);
    CloseHandle(in);
}

}  // namespace

int main()
{
    const auto spawn = wine_function<spawn_function>(L"ntdll.dll", "__wine_unix_spawnvp");
    if (spawn == nullptr) return 1;  // not under Wine
    wchar_t folder[MAX_PATH];
    wchar_t errors[MAX_PATH];
    if (GetTempPathW(MAX_PATH, folder) == 0 || GetTempFileNameW(folder, L"cc", 0, errors) == 0) return 1;

    // sh sends the compiler's standard error to the file: Wine hands a
    // Linux program only the standard input and output of the Windows one.
    std::vector<std::string> words = {"/bin/sh",         "-c",    "f=$1; shift; exec \"$@\" 2>\"$f\"", "sh",
                                      unix_name(errors), COMPILER};
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    for (int i = 1; i < count; ++i) words.push_back(unix_argument(arguments[i]));
    LocalFree(arguments);
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    const LONG status = spawn(argv.data(), TRUE);
    pass_on(errors);
    DeleteFileW(errors);
    return status == 0 ? 0 : 1;
}
