// Pending input: a string as a source, and taking bytes from any source. The
// source itself is declared with the inline walker, in
// <console/detail/walk.hpp>.
#pragma once

#include <console/detail/walk.hpp>

#include <cstddef>

namespace console::detail {

// Returns a source over the bytes of a string, whose end is the end of input.
source string_source(const char* text, std::size_t size);

// Returns the next pending byte, waiting for a line when none is pending;
// -1 at the end of input.
inline int peek(source& s)
{
    if (s.next == s.end && !refill_source(s)) return -1;
    return *s.next;
}

// Takes the byte that peek returned.
inline void take(source& s) { ++s.next; }

// Drops the rest of the current line with its line break; nothing when no
// line is open, so the next line is never lost.
void discard_line(source& s);

}  // namespace console::detail
