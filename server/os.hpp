// The operating system, behind the few calls quaderno-sito needs: its own
// folder and command line, its console, the machine's network addresses,
// the default browser, Ctrl+C, and the sockets of its connections. Each
// platform implements it in a file of its own: os_posix.cpp and
// os_windows.cpp.
#pragma once

#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace sito::os {

// The program's arguments, after its own name, as UTF-8.
std::vector<std::string> arguments(int argc, char** argv);

// The folder that holds the running program.
std::filesystem::path program_folder();

// Writes UTF-8 text on standard output, or on standard error with `error`;
// a Windows console shows it as it is, whatever its code page.
void print(std::string_view text, bool error = false);

// Writes a QR code drawn with block characters for its light modules, light
// on dark where the output is a terminal or a console, so that it reads
// right whatever the colours chosen there.
void print_code(std::string_view rows);

// The machine's IPv4 addresses on its networks, without the loopback and
// link-local ones; the one its default route leaves from first.
std::vector<std::string> network_addresses();

// Opens `url` in the default browser, in the background; when no browser
// starts, `failed` is called, from another thread.
void open_browser(const std::string& url, void (*failed)(const std::string& url));

// Readies the program to be ended by Ctrl+C, by closing its terminal or
// console, or by being asked to end; call it before any thread starts.
void catch_end();

// Waits until one of those happens.
void wait_for_end();

// The listening socket's options: the address may be taken again at once
// after the program ends, but never by two programs at a time.
void listening_options(socket_t socket);

// Listens on a bound socket with the longest queue of connections that the
// system allows.
void listen_widely(socket_t socket);

// Sends what is written on a connection at once: an answer's last bytes
// would otherwise wait for the client's acknowledgement of the ones before,
// which the client delays, between two files on one connection.
void send_at_once(socket_t socket);

// Waits until the socket can be read (or written, with `writing`), at most
// `wait`; false when it cannot in that time or has failed.
bool wait_socket(socket_t socket, bool writing, std::chrono::milliseconds wait);

// Reads or writes at most `size` bytes on a socket that is ready; returns
// how many, 0 at the end of what the other side sends, -1 on an error.
long receive(socket_t socket, char* data, std::size_t size);
long send(socket_t socket, const char* data, std::size_t size);

// The address and port of the other side of a connection, or of this one's
// with `local`.
void address_of(socket_t socket, bool local, std::string& address, int& port);

// Ends what this side sends on a connection; the other side reads its end.
void end_sending(socket_t socket);

// Ends a connection and closes its socket.
void close_socket(socket_t socket);

}  // namespace sito::os
