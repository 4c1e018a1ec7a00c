// Exact conversions between decimal text and binary reals, with no I/O:
// decimal digits to the nearest float, a double to six fixed decimals, and an
// integer to its digits.
#pragma once

#include <cstddef>
#include <cstdint>

namespace console::detail {

// A decimal number as the reader collects it: the value is
// digits × 10^exponent, where digits is the integer formed by the first
// `count` significant digits (no leading zeros), plus a little more when
// `truncated` says a non-zero digit was dropped after them. Keeping
// max_digits digits and that one bit decides every rounding exactly: no
// halfway point between two floats has more significant digits.
struct decimal {
    static constexpr int max_digits = 120;
    std::uint8_t digits[max_digits];  // 0 to 9, most significant first
    int count = 0;
    bool truncated = false;
    bool negative = false;
    std::int64_t exponent = 0;
};

// Returns the float nearest to the number, ties to even, rounded once:
// subnormals where they belong, infinity from 2^128 - 2^103 up, a signed zero
// below 2^-150, and the sign of `negative` in every case.
float to_float(const decimal& number);

// Writes the decimal digits of value, with no leading zeros, so that they end
// just before `end`, which has room for 20 bytes before it; returns where
// they begin.
char* digits_before(std::uint64_t value, char* end);

// Room for the longest fixed form: a sign, 309 integer digits, the point and
// six decimals.
inline constexpr std::size_t fixed6_capacity = 320;

// Writes value in fixed notation with six decimals, rounded to nearest from
// its exact binary value with ties to even, as "%.6f" does: a minus sign for
// negative values (negative zero included), "inf" and "nan" with their sign.
// Returns the number of bytes written to out, which has fixed6_capacity bytes.
std::size_t format_fixed6(double value, char* out);

}  // namespace console::detail
