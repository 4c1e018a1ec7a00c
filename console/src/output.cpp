// Standard output: a fixed buffer sent in blocks; on a UTF-8 terminal the
// Windows-1252 bytes leave as UTF-8, on anything else as they are.
#include "output.hpp"

#include "cp1252.hpp"
#include "os.hpp"

#include <cstring>

namespace console::detail {
namespace {

enum class sink : unsigned char { unknown, stream, terminal, utf8_terminal };

unsigned char buffer[1 << 16];
std::size_t used = 0;
sink kind = sink::unknown;
bool gone = false;  // the reader went away: what is written is dropped

// Returns what standard output is, asking the system the first time only.
sink output_kind()
{
    if (kind == sink::unknown) {
        if (!os::output_is_terminal()) kind = sink::stream;
        else kind = os::locale_is_utf8() ? sink::utf8_terminal : sink::terminal;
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

void flush_output()
{
    if (used == 0) return;
    if (output_kind() == sink::utf8_terminal) send_as_utf8(buffer, used);
    else send(buffer, used);
    used = 0;
}

void put(const char* data, std::size_t size)
{
    while (size > sizeof buffer - used) {
        const std::size_t part = sizeof buffer - used;
        std::memcpy(buffer + used, data, part);
        used += part;
        data += part;
        size -= part;
        flush_output();
    }
    std::memcpy(buffer + used, data, size);
    used += size;
}

void put_byte(unsigned char byte)
{
    if (used == sizeof buffer) flush_output();
    buffer[used++] = byte;
}

void end_text()
{
    if (output_kind() != sink::stream) flush_output();
}

}  // namespace console::detail
