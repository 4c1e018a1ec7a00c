// The Windows-1252 character set: which Unicode code point each byte stands for.
#pragma once

#include <cstdint>

namespace console::detail {

// Code points of the bytes 0x80 to 0x9F; 0 marks the five bytes that
// Windows-1252 leaves undefined. Every other byte is the code point of the
// same number.
// clang-format off
inline constexpr char16_t cp1252_high[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};
// clang-format on

// Returns the code point of a Windows-1252 byte; 0 for an undefined byte.
constexpr char32_t cp1252_to_unicode(std::uint8_t byte)
{
    if (byte >= 0x80 && byte < 0xA0) return cp1252_high[byte - 0x80];
    return byte;
}

// Returns the Windows-1252 byte of a code point; -1 when the set lacks it.
constexpr int unicode_to_cp1252(char32_t code)
{
    if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) return static_cast<int>(code);
    for (int i = 0; i < 32; ++i)
        if (cp1252_high[i] != 0 && cp1252_high[i] == code) return 0x80 + i;
    return -1;
}

}  // namespace console::detail
