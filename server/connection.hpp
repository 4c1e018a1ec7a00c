// The server, as cpp-httplib's with bounds on what a client may send. The
// library (0.11) reads a request line and headers of any length, one byte
// after another for as long as each comes within its read timeout, so that
// one client could take all memory, or hold a connection forever by sending
// a byte every few seconds. Here each connection is served by the library's
// own request processing over a stream that bounds a request's line and
// headers, in bytes and in time: past either bound the request is answered
// with 414 (its line too long), 431 (its headers too long) or 408 (too slow)
// and the connection closed. Every request's ranges are dropped (the site's
// files are sent whole: the library does not check a range against the
// file's size), and a connection whose request has a body, which nothing
// here reads, is closed after its answer.
#pragma once

#include <httplib.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

namespace sito {

// The bounds on a request's head. Those of a connection are the library's
// own: its keep-alive timeout (5 s, between two requests), its keep-alive
// count (requests on one connection, 100 here) and its write timeout (5 s,
// for the client to take more of an answer).
struct connection_limits {
    std::size_t head_bytes = 64 * 1024;  // a request's line and headers, cookies included
    std::chrono::seconds head_time{10};
    // For a new connection's first request: a browser opens connections
    // ahead of its requests, and on a busy machine may come to use one
    // only seconds later; Chromium lets such a connection go after 10 s.
    std::chrono::seconds first_request{30};
};

class bounded_server : public httplib::Server {
public:
    explicit bounded_server(connection_limits limits = {});

    // Binds to `port` on `host`, or with port 0 to a free one, and listens
    // with room for a lab's browsers connecting at once: the library's
    // queue of connections not yet taken holds 5. Returns the port, or -1.
    int bind(const std::string& host, int port);

    // Ends listen_after_bind() and every connection, even one not yet
    // started: the library's stop() does nothing before it has started.
    void end();

    // Told of each request refused for its bounds, which the library's
    // logger never sees: the client's address and the status.
    std::function<void(const std::string& address, int status)> refused;

private:
    bool process_and_close_socket(socket_t socket) override;

    connection_limits limits_;
};

}  // namespace sito
