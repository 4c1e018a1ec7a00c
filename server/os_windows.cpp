// quaderno-sito's system calls on Windows (7 SP1 and later):
//   GetModuleFileNameW, CommandLineToArgvW      the program's own folder, its arguments in UTF-16
//   WriteConsoleW, SetConsoleTextAttribute      its text on a console, whatever the code page
//   gethostname, getaddrinfo, a UDP connect     the network's addresses, the default route's first
//   ShellExecuteW                               the default browser, with no shell
//   SetConsoleCtrlHandler                       Ctrl+C, Ctrl+Break, the console closing
//   WSAPoll, recv, send                         the connections' sockets
// Winsock is started by cpp-httplib's header.
#include "os.hpp"

#include <algorithm>
#include <climits>
#include <mutex>

#include <objbase.h>
#include <shellapi.h>
#include <windows.h>
#include <winsock2.h>
#include <ws2tcpip.h>

#include "windows/utf16.hpp"

namespace sito::os {

namespace {

using quaderno::windows::narrow;
using quaderno::windows::wide;

std::mutex output;
HANDLE ended = CreateEventW(nullptr, TRUE, FALSE, nullptr);

HANDLE standard(bool error) { return GetStdHandle(error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE); }

bool is_console(HANDLE handle)
{
    DWORD mode = 0;
    return GetConsoleMode(handle, &mode) != 0;
}

// Writes UTF-8 text: in UTF-16 on a console, as it is elsewhere.
void write_text(HANDLE handle, std::string_view text)
{
    DWORD written = 0;
    if (is_console(handle)) {
        const std::wstring shown = wide(text);
        WriteConsoleW(handle, shown.data(), static_cast<DWORD>(shown.size()), &written, nullptr);
    } else {
        WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    }
}

std::string text_of(const in_addr& address)
{
    char text[INET_ADDRSTRLEN] = "";
    inet_ntop(AF_INET, &address, text, sizeof text);
    return text;
}

// The address the machine's default route leaves from, or "" where it has
// none: a UDP socket's connect sends nothing, but chooses that address.
std::string default_route_address()
{
    const SOCKET probe = socket(AF_INET, SOCK_DGRAM, 0);
    if (probe == INVALID_SOCKET) return "";
    sockaddr_in away{};
    away.sin_family = AF_INET;
    away.sin_port = htons(9);
    inet_pton(AF_INET, "192.0.2.1", &away.sin_addr);  // TEST-NET-1: never a machine's own
    sockaddr_in own{};
    int size = sizeof own;
    const bool found = connect(probe, reinterpret_cast<sockaddr*>(&away), sizeof away) == 0 &&
                       getsockname(probe, reinterpret_cast<sockaddr*>(&own), &size) == 0;
    closesocket(probe);
    return found ? text_of(own.sin_addr) : "";
}

BOOL WINAPI on_end(DWORD)
{
    SetEvent(ended);
    return TRUE;
}

}  // namespace

// The arguments as the command line holds them, in UTF-16: argv has them in
// the ANSI code page, which loses a folder's letters outside it.
std::vector<std::string> arguments(int, char**)
{
    int count = 0;
    wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> out;
    for (int i = 1; i < count; ++i) out.push_back(narrow(words[i]));
    LocalFree(words);
    return out;
}

std::filesystem::path program_folder()
{
    std::wstring path(MAX_PATH, L'\0');
    DWORD size = 0;
    while ((size = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()))) == path.size())
        path.resize(path.size() * 2);
    path.resize(size);
    return std::filesystem::path(path).parent_path();
}

void print(std::string_view text, bool error)
{
    const std::lock_guard<std::mutex> lock(output);
    write_text(standard(error), text);
}

void print_code(std::string_view rows)
{
    const HANDLE console = standard(false);
    CONSOLE_SCREEN_BUFFER_INFO before{};
    if (!GetConsoleScreenBufferInfo(console, &before)) {
        print(rows);
        return;
    }
    // Bright white on black, then the console's own colours again.
    const std::lock_guard<std::mutex> lock(output);
    SetConsoleTextAttribute(console, FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE | FOREGROUND_INTENSITY);
    write_text(console, rows);
    SetConsoleTextAttribute(console, before.wAttributes);
}

std::vector<std::string> network_addresses()
{
    std::vector<std::string> addresses;
    char host[256] = "";
    addrinfo wanted{};
    wanted.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (gethostname(host, sizeof host) != 0 || getaddrinfo(host, nullptr, &wanted, &found) != 0) return addresses;
    for (const addrinfo* a = found; a != nullptr; a = a->ai_next) {
        const std::string address = text_of(reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr);
        if (!address.starts_with("127.") && !address.starts_with("169.254.") &&
            std::ranges::find(addresses, address) == addresses.end())
            addresses.push_back(address);
    }
    freeaddrinfo(found);
    const auto first = std::ranges::find(addresses, default_route_address());
    if (first != addresses.end()) std::rotate(addresses.begin(), first, first + 1);
    return addresses;
}

void open_browser(const std::string& url, void (*failed)(const std::string& url))
{
    // The shell may hand the address to an extension through COM.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    const auto opened =
        reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", wide(url).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    if (SUCCEEDED(com)) CoUninitialize();
    if (opened <= 32) failed(url);
}

void catch_end() { SetConsoleCtrlHandler(on_end, TRUE); }

void wait_for_end() { WaitForSingleObject(ended, INFINITE); }

void listening_options(socket_t socket)
{
    // Windows lets another socket take an address in use unless it is asked
    // not to.
    BOOL yes = TRUE;
    setsockopt(socket, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&yes), sizeof yes);
}

// Listening again does not change the queue's length on Windows: the
// library is built to listen with SOMAXCONN (cmake/cpp-httplib.cmake).
void listen_widely(socket_t) {}

void send_at_once(socket_t socket)
{
    const int yes = 1;
    setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&yes), sizeof yes);
}

bool wait_socket(socket_t socket, bool writing, std::chrono::milliseconds wait)
{
    WSAPOLLFD watched{};
    watched.fd = socket;
    watched.events = writing ? POLLOUT : POLLIN;
    return WSAPoll(&watched, 1, static_cast<INT>(wait.count())) != 0;
}

long receive(socket_t socket, char* data, std::size_t size)
{
    return recv(socket, data, static_cast<int>(std::min<std::size_t>(size, INT_MAX)), 0);
}

long send(socket_t socket, const char* data, std::size_t size)
{
    return ::send(socket, data, static_cast<int>(std::min<std::size_t>(size, INT_MAX)), 0);
}

void address_of(socket_t socket, bool local, std::string& address, int& port)
{
    sockaddr_storage storage{};
    int size = sizeof storage;
    auto* any = reinterpret_cast<sockaddr*>(&storage);
    if ((local ? getsockname(socket, any, &size) : getpeername(socket, any, &size)) != 0) return;
    if (storage.ss_family != AF_INET) return;
    const auto* ipv4 = reinterpret_cast<const sockaddr_in*>(any);
    address = text_of(ipv4->sin_addr);
    port = ntohs(ipv4->sin_port);
}

void end_sending(socket_t socket) { shutdown(socket, SD_SEND); }

void close_socket(socket_t socket)
{
    shutdown(socket, SD_BOTH);
    closesocket(socket);
}

}  // namespace sito::os
