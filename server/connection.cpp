// A connection's requests, read within bounds.
#include "connection.hpp"

#include "os.hpp"
#include "responses.hpp"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string_view>

namespace sito {

namespace {

using clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// How often a wait looks whether the server is stopping.
constexpr clock::duration stop_check = 200ms;
// How long, and how much, a connection ended by this side is still read,
// so that a client still sending reads the answer rather than a reset.
constexpr clock::duration linger_time = 2s;
constexpr std::size_t linger_bytes = 1 << 20;

std::string_view reason(int status)
{
    switch (status) {
    case 408: return "Request Timeout";
    case 414: return "URI Too Long";
    default: return "Request Header Fields Too Large";
    }
}

// The library's view of a connection: what the client sends, read through a
// buffer, within the bounds of a request's head while the library reads it.
class bounded_stream final : public httplib::Stream {
public:
    struct times {
        std::chrono::seconds idle, write;
    };

    bounded_stream(socket_t socket, const connection_limits& limits, times waits,
                   const std::atomic<socket_t>& listening)
        : socket_(socket), limits_(limits), waits_(waits), listening_(listening)
    {
        os::send_at_once(socket);
    }

    // Whether the client starts another request within the idle time, or
    // its first within the time for it; from then on, its head is bounded.
    bool next_request(bool first)
    {
        const std::chrono::seconds idle = first ? limits_.first_request : waits_.idle;
        if (start_ == end_ && !wait(false, clock::now() + idle)) return false;
        in_head_ = true;
        head_left_ = limits_.head_bytes;
        head_deadline_ = clock::now() + limits_.head_time;
        line_ended_ = false;
        return true;
    }

    // The library has read the request's line and headers.
    void head_read() { in_head_ = false; }

    // 414, 431 or 408 once a request's head has gone past a bound, else 0;
    // from then on nothing more is read, and what the library would answer
    // is dropped for the refusal.
    int refusal() const { return refusal_; }

    // Sends the refusal's answer.
    void refuse()
    {
        const std::string_view text = error_text(refusal_);
        const std::string answer =
            "HTTP/1.1 " + std::to_string(refusal_) + " " + std::string(reason(refusal_)) +
            "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " + std::to_string(text.size()) +
            "\r\nConnection: close\r\n\r\n" + std::string(text);
        refusal_ = 0;
        for (std::size_t sent = 0; sent < answer.size();) {
            const ssize_t wrote = write(answer.data() + sent, answer.size() - sent);
            if (wrote <= 0) return;
            sent += static_cast<std::size_t>(wrote);
        }
    }

    // Ends a connection that the client may still be sending on: this
    // side's end is sent, and what still comes is read and dropped, for a
    // moment, before the socket closes; closing with unread bytes would
    // reset the connection, and the client could lose the answer.
    void linger()
    {
        os::end_sending(socket_);
        const clock::time_point deadline = clock::now() + linger_time;
        for (std::size_t dropped = 0; dropped < linger_bytes && wait(false, deadline);) {
            const long got = os::receive(socket_, buffer_, sizeof buffer_);
            if (got <= 0) return;
            dropped += static_cast<std::size_t>(got);
        }
    }

    bool is_readable() const override { return start_ < end_ || wait(false, clock::now() + waits_.write); }
    bool is_writable() const override { return refusal_ != 0 || wait(true, clock::now() + waits_.write); }

    ssize_t read(char* data, std::size_t size) override
    {
        if (refusal_ != 0) return -1;
        if (start_ == end_) {
            if (!wait(false, in_head_ ? head_deadline_ : clock::now() + waits_.write)) {
                if (in_head_ && !stopping()) refusal_ = 408;
                return -1;
            }
            const long got = os::receive(socket_, buffer_, sizeof buffer_);
            if (got <= 0) return got;
            start_ = 0;
            end_ = static_cast<std::size_t>(got);
        }
        std::size_t taken = std::min(size, end_ - start_);
        if (in_head_) {
            if (head_left_ == 0) {
                refusal_ = line_ended_ ? 431 : 414;
                return -1;
            }
            taken = std::min(taken, head_left_);
            head_left_ -= taken;
            line_ended_ = line_ended_ || std::memchr(buffer_ + start_, '\n', taken) != nullptr;
        }
        std::memcpy(data, buffer_ + start_, taken);
        start_ += taken;
        return static_cast<ssize_t>(taken);
    }

    ssize_t write(const char* data, std::size_t size) override
    {
        if (refusal_ != 0) return static_cast<ssize_t>(size);
        if (!wait(true, clock::now() + waits_.write)) return -1;
        return os::send(socket_, data, size);
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override { os::address_of(socket_, false, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { os::address_of(socket_, true, ip, port); }
    socket_t socket() const override { return socket_; }

private:
    bool stopping() const { return listening_ == INVALID_SOCKET; }

    // Waits until the socket can be read or written, at most until
    // `deadline`, and not once the server stops.
    bool wait(bool writing, clock::time_point deadline) const
    {
        for (clock::time_point now = clock::now(); now < deadline && !stopping(); now = clock::now()) {
            const auto step = std::chrono::ceil<std::chrono::milliseconds>(std::min(deadline - now, stop_check));
            if (os::wait_socket(socket_, writing, step)) return true;
        }
        return false;
    }

    socket_t socket_;
    const connection_limits& limits_;
    times waits_;
    const std::atomic<socket_t>& listening_;
    char buffer_[16 * 1024];
    std::size_t start_ = 0, end_ = 0;  // what is read and not yet taken
    bool in_head_ = false;
    std::size_t head_left_ = 0;
    clock::time_point head_deadline_;
    bool line_ended_ = false;  // the request's line has been read
    int refusal_ = 0;
};

// Whether a request carries a body.
bool has_body(const httplib::Request& request)
{
    return request.has_header("Transfer-Encoding") ||
           (request.has_header("Content-Length") && request.get_header_value("Content-Length") != "0");
}

}  // namespace

bounded_server::bounded_server(connection_limits limits) : limits_(limits) { set_keep_alive_max_count(100); }

int bounded_server::bind(const std::string& host, int port)
{
    const int bound = port == 0 ? bind_to_any_port(host) : (bind_to_port(host, port) ? port : -1);
    if (bound >= 0) os::listen_widely(svr_sock_);
    return bound;
}

void bounded_server::end()
{
    const socket_t listening = svr_sock_.exchange(INVALID_SOCKET);
    if (listening != INVALID_SOCKET) os::close_socket(listening);
}

bool bounded_server::process_and_close_socket(socket_t socket)
{
    const bounded_stream::times waits{std::chrono::seconds(keep_alive_timeout_sec_),
                                      std::chrono::seconds(write_timeout_sec_)};
    bounded_stream stream(socket, limits_, waits, svr_sock_);
    bool served = true;
    bool ended_here = false;  // with the client perhaps still sending
    for (std::size_t count = 1; served && !ended_here && stream.next_request(count == 1); ++count) {
        bool closed = false;
        served = process_request(stream, count == keep_alive_max_count_, closed, [&](httplib::Request& request) {
            stream.head_read();
            request.ranges.clear();
            if (!has_body(request)) return;
            // The body is never read: the connection ends with this answer.
            request.headers.erase("Connection");
            request.set_header("Connection", "close");
            closed = true;
        });
        ended_here = served && (closed || count == keep_alive_max_count_);
    }
    if (stream.refusal() != 0) {
        std::string address;
        int port = 0;
        stream.get_remote_ip_and_port(address, port);
        if (refused) refused(address, stream.refusal());
        stream.refuse();
        ended_here = true;
    }
    if (ended_here) stream.linger();
    os::close_socket(socket);
    return served;
}

}  // namespace sito
