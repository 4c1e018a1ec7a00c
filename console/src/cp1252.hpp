// Windows-1252 to UTF-8 and back, for a terminal that speaks UTF-8.
#pragma once

#include <cstddef>

namespace console::detail {

// Writes the UTF-8 form of `size` Windows-1252 bytes to out, which has room
// for 3 × size bytes; returns how many it wrote. An undefined byte becomes
// the replacement character U+FFFD.
std::size_t cp1252_to_utf8(const unsigned char* in, std::size_t size, unsigned char* out);

// Turns UTF-8 into Windows-1252 as it arrives, a sequence split between two
// calls included. A letter that Windows-1252 lacks and a broken sequence
// each become '?'.
class utf8_decoder {
public:
    // Writes the Windows-1252 bytes of `size` UTF-8 bytes to out, which has
    // room for `size` + 1 bytes, and returns how many it wrote. The extra
    // byte is the '?' of a letter that an earlier call left open and that
    // breaks off here.
    std::size_t decode(const unsigned char* in, std::size_t size, unsigned char* out);

private:
    char32_t code_ = 0;
    char32_t least_ = 0;  // the smallest code point the sequence may stand for
    int missing_ = 0;     // continuation bytes still to come
};

}  // namespace console::detail
