// Decimal digits eight at a time: eight bytes loaded as one word, first byte
// lowest, turned into digit values, counted and added up with a few
// arithmetic steps and no branch per byte.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace console::detail {

constexpr std::uint64_t each_byte(std::uint8_t b) { return 0x0101010101010101u * b; }

// Returns the eight bytes at p as a word whose lowest byte is the first.
inline std::uint64_t load_word(const unsigned char* p)
{
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    return word;
}

// Returns the value of each byte as a digit: 0 to 9 for '0' to '9', 16 or
// more for any other byte. No byte affects another.
constexpr std::uint64_t digit_values(std::uint64_t word) { return word ^ each_byte('0'); }

// Returns the top bit of each byte whose value is not a digit's; exact up to
// the first such byte, which may carry into the bytes after it.
constexpr std::uint64_t non_digits(std::uint64_t values)
{
    // Adding 0x76 sets the top bit of a value from 10 up, and one from 0x80
    // up has it already; a digit's byte stays below 0x80 and carries nothing.
    return ((values + each_byte(0x76)) | values) & each_byte(0x80);
}

// Returns how many bytes come before the first marked one (8 with none).
constexpr unsigned bytes_before(std::uint64_t marks) { return static_cast<unsigned>(std::countr_zero(marks)) / 8; }

// Returns the number that the first `count` (1 to 8) digit values spell, the
// first the most significant.
constexpr std::uint32_t digits_value(std::uint64_t values, unsigned count)
{
    // The digits move to the top, so the bytes below them read as leading
    // zeros and whatever followed them falls off. Then each multiplication
    // joins neighbours: into pairs, fours, and the eight.
    std::uint64_t v = values << (8 * (8 - count));
    v = (v * (10 * 256 + 1)) >> 8;
    v = ((v & 0x00FF00FF00FF00FF) * (100 * 65536 + 1)) >> 16;
    return static_cast<std::uint32_t>(((v & 0x0000FFFF0000FFFF) * (10000 * (1ull << 32) + 1)) >> 32);
}

}  // namespace console::detail
