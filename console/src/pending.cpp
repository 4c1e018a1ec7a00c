// Pending input: standard input read in blocks, and a string as a source of
// the same kind. A line typed on a UTF-8 terminal arrives in Windows-1252.
#include "pending.hpp"

#include "cp1252.hpp"
#include "os.hpp"
#include "output.hpp"

#include <cstring>

namespace console::detail {
namespace {

bool no_more(source&) { return false; }

unsigned char buffer[1 << 16];
bool ended = false;

enum class origin : unsigned char { unknown, stream, utf8_terminal };
origin from = origin::unknown;
utf8_decoder decoder;

// Reads the next block of standard input into buffer; returns its size, 0 at
// the end of input.
std::size_t read_block()
{
    if (from == origin::unknown)
        from = os::input_is_terminal() && os::locale_is_utf8() ? origin::utf8_terminal : origin::stream;
    if (from == origin::stream) return os::read_input(buffer, sizeof buffer);
    // Decoding may write one byte more than it is given.
    unsigned char typed[sizeof buffer - 1];
    for (;;) {
        const std::size_t size = os::read_input(typed, sizeof typed);
        if (size == 0) return 0;
        // A read that holds only the start of a letter gives nothing yet.
        if (const std::size_t decoded = decoder.decode(typed, size, buffer)) return decoded;
    }
}

// Makes the next block of standard input pending. Whatever was written goes
// out first, so that the user sees the prompt while the read waits.
bool refill_console(source& s)
{
    if (ended) return false;
    flush_output();
    const std::size_t size = read_block();
    if (size == 0) {
        ended = true;  // every later read returns at once
        return false;
    }
    s.next = buffer;
    s.end = buffer + size;
    return true;
}

}  // namespace

constinit source console_pending{buffer, buffer, refill_console};

source string_source(const char* text, std::size_t size)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    return {bytes, bytes + size, no_more};
}

void discard_line(source& s)
{
    if (!s.line_open) return;
    s.line_open = false;
    while (peek(s) >= 0) {
        const auto* newline =
            static_cast<const unsigned char*>(std::memchr(s.next, '\n', static_cast<std::size_t>(s.end - s.next)));
        if (newline != nullptr) {
            s.next = newline + 1;
            return;
        }
        s.next = s.end;
    }
}

}  // namespace console::detail
