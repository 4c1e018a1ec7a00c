// Pending input: a window of bytes that conversions take from the front, and
// a way to get more when it runs out. The console's input and a plain string
// are both sources, so the scanners work the same on either.
#pragma once

#include <console/detail/walk.hpp>

#include <cstddef>

namespace console::detail {

struct source {
    const unsigned char* next;  // the first byte not yet taken
    const unsigned char* end;
    // Makes more bytes available at next; returns false at the end of input.
    bool (*refill)(source&);
    // Whether part of the current line is pending: a read has looked at a
    // byte of it and not yet taken its line break.
    bool line_open = false;
};

// Returns a source over the bytes of a string, whose end is the end of input.
source string_source(const char* text, std::size_t size);

// Returns the next pending byte, waiting for a line when none is pending;
// -1 at the end of input.
inline int peek(source& s)
{
    if (s.next == s.end && !s.refill(s)) return -1;
    return *s.next;
}

// Takes the byte that peek returned.
inline void take(source& s) { ++s.next; }

// Drops the rest of the current line with its line break; nothing when no
// line is open, so the next line is never lost.
void discard_line(source& s);


}  // namespace console::detail
