// quaderno-sito's system calls on POSIX systems (Linux first):
//   /proc/self/exe                      the program's own folder
//   getifaddrs, a UDP socket's connect  the network's addresses, the default route's first
//   posix_spawnp("xdg-open"), waitpid   the default browser, with no shell
//   pthread_sigmask, sigwait            Ctrl+C, the terminal closing, SIGTERM
//   poll, recv, send                    the connections' sockets
#include "os.hpp"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <ifaddrs.h>
#include <mutex>
#include <net/if.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace sito::os {

namespace {

std::mutex output;

// The signals that end the program, which only wait_for_end() takes.
sigset_t ending_signals()
{
    sigset_t set;
    sigemptyset(&set);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&set, signal);
    return set;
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
    const int probe = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (probe < 0) return "";
    sockaddr_in away{};
    away.sin_family = AF_INET;
    away.sin_port = htons(9);
    inet_pton(AF_INET, "192.0.2.1", &away.sin_addr);  // TEST-NET-1: never a machine's own
    sockaddr_in own{};
    socklen_t size = sizeof own;
    const bool found = connect(probe, reinterpret_cast<sockaddr*>(&away), sizeof away) == 0 &&
                       getsockname(probe, reinterpret_cast<sockaddr*>(&own), &size) == 0;
    close(probe);
    return found ? text_of(own.sin_addr) : "";
}

}  // namespace

std::vector<std::string> arguments(int argc, char** argv) { return {argv + 1, argv + argc}; }

std::filesystem::path program_folder()
{
    std::error_code unknown;
    return std::filesystem::read_symlink("/proc/self/exe", unknown).parent_path();
}

void print(std::string_view text, bool error)
{
    const std::lock_guard<std::mutex> lock(output);
    FILE* stream = error ? stderr : stdout;
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}

void print_code(std::string_view rows)
{
    if (!isatty(STDOUT_FILENO)) {
        print(rows);
        return;
    }
    // Bright white on black, each line on its own, back to the terminal's
    // colours before the line ends.
    std::string coloured;
    for (std::size_t start = 0; start < rows.size();) {
        const std::size_t end = rows.find('\n', start);
        coloured += "\x1b[97;40m" + std::string(rows.substr(start, end - start)) + "\x1b[0m\n";
        start = end + 1;
    }
    print(coloured);
}

std::vector<std::string> network_addresses()
{
    std::vector<std::string> addresses;
    ifaddrs* interfaces = nullptr;
    if (getifaddrs(&interfaces) != 0) return addresses;
    for (const ifaddrs* i = interfaces; i != nullptr; i = i->ifa_next) {
        if (i->ifa_addr == nullptr || i->ifa_addr->sa_family != AF_INET) continue;
        if ((i->ifa_flags & IFF_UP) == 0 || (i->ifa_flags & IFF_LOOPBACK) != 0) continue;
        const std::string address = text_of(reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr);
        if (!address.starts_with("169.254.") && std::ranges::find(addresses, address) == addresses.end())
            addresses.push_back(address);
    }
    freeifaddrs(interfaces);
    const auto first = std::ranges::find(addresses, default_route_address());
    if (first != addresses.end()) std::rotate(addresses.begin(), first, first + 1);
    return addresses;
}

void open_browser(const std::string& url, void (*failed)(const std::string& url))
{
    // xdg-open and the browser it starts take Ctrl+C as usual, and write
    // nothing among quaderno-sito's lines.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::string program = "xdg-open", argument = url;
    char* words[] = {program.data(), argument.data(), nullptr};
    pid_t opener = 0;
    const bool started = posix_spawnp(&opener, "xdg-open", &files, &attributes, words, environ) == 0;
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
    if (!started) {
        failed(url);
        return;
    }
    // xdg-open may wait for the browser to end: it is waited for aside.
    std::thread([opener, url, failed] {
        int status = 0;
        if (waitpid(opener, &status, 0) == opener && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) failed(url);
    }).detach();
}

void catch_end()
{
    const sigset_t set = ending_signals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void wait_for_end()
{
    const sigset_t set = ending_signals();
    int signal = 0;
    sigwait(&set, &signal);
}

void listening_options(socket_t socket)
{
    const int yes = 1;
    setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
}

// Listening again changes the queue's length.
void listen_widely(socket_t socket) { listen(socket, SOMAXCONN); }

void send_at_once(socket_t socket)
{
    const int yes = 1;
    setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&yes), sizeof yes);
}

bool wait_socket(socket_t socket, bool writing, std::chrono::milliseconds wait)
{
    pollfd watched{.fd = socket, .events = static_cast<short>(writing ? POLLOUT : POLLIN), .revents = 0};
    return poll(&watched, 1, static_cast<int>(wait.count())) != 0;
}

long receive(socket_t socket, char* data, std::size_t size)
{
    ssize_t got;
    do got = recv(socket, data, size, 0);
    while (got < 0 && errno == EINTR);
    return got;
}

long send(socket_t socket, const char* data, std::size_t size)
{
    ssize_t sent;
    do sent = ::send(socket, data, size, MSG_NOSIGNAL);
    while (sent < 0 && errno == EINTR);
    return sent;
}

void address_of(socket_t socket, bool local, std::string& address, int& port)
{
    sockaddr_storage storage{};
    socklen_t size = sizeof storage;
    auto* any = reinterpret_cast<sockaddr*>(&storage);
    if ((local ? getsockname(socket, any, &size) : getpeername(socket, any, &size)) != 0) return;
    if (storage.ss_family != AF_INET) return;
    const auto* ipv4 = reinterpret_cast<const sockaddr_in*>(any);
    address = text_of(ipv4->sin_addr);
    port = ntohs(ipv4->sin_port);
}

void end_sending(socket_t socket) { shutdown(socket, SHUT_WR); }

void close_socket(socket_t socket)
{
    shutdown(socket, SHUT_RDWR);
    close(socket);
}

}  // namespace sito::os
