// Standard output: a fixed buffer sent in blocks; on a UTF-8 terminal the
// Windows-1252 bytes leave as UTF-8, on anything else as they are. Texts are
// copied into the buffer inline (<console/detail/walk.hpp>); this file sends
// it when it fills, at the end of each text on a terminal, and at exit.
#include "output.hpp"

#include "cp1252.hpp"
#include "os.hpp"

#include <cstring>

namespace console::detail {
namespace {

enum class sink : unsigned char { unknown, stream, terminal, utf8_terminal };

unsigned char buffer[1 << 16];
sink kind = sink::unknown;
bool gone = false;  // the reader went away: what is written is dropped

// Returns what standard output is, asking the system the first time only.
sink output_kind()
{
    if (kind == sink::unknown) {
        if (!os::output_is_terminal())
            kind = sink::stream;
        else
            kind = os::locale_is_utf8() ? sink::utf8_terminal : sink::terminal;
        output.stream = kind == sink::stream;
    }
    return kind;
}

void send(const unsigned char* data, std::size_t size)
{
    if (!gone && !os::write_output(data, size)) gone = true;
}

void send_as_utf8(const unsigned char* data, std::size_t size)
{
    unsigned char wide[3 * 1024];
    while (size > 0) {
        const std::size_t part = size < 1024 ? size : 1024;
        send(wide, cp1252_to_utf8(data, part, wide));
        data += part;
        size -= part;
    }
}

// Flushes whatever is written at exit, after main has returned.
struct flush_at_exit {
    ~flush_at_exit() { flush_output(); }
} flusher;

}  // namespace

constinit output_room output{buffer, buffer + sizeof buffer, false};

void flush_output()
{
    const auto used = static_cast<std::size_t>(output.next - buffer);
    if (used == 0) return;
    if (output_kind() == sink::utf8_terminal)
        send_as_utf8(buffer, used);
    else
        send(buffer, used);
    output.next = buffer;
}

void put_in_parts(const char* data, std::size_t size)
{
    for (;;) {
        const auto room = static_cast<std::size_t>(output.end - output.next);
        const std::size_t part = size < room ? size : room;
        std::memcpy(output.next, data, part);
        output.next += part;
        data += part;
        size -= part;
        if (size == 0) return;
        flush_output();
    }
}

void finish_text()
{
    if (output_kind() != sink::stream) flush_output();
}

}  // namespace console::detail
