// What each read conversion takes from pending input. The walker that calls
// them is inline, in <console/detail/walk.hpp>; scan_from runs it over any
// source.
//
// Every conversion ends by looking at the byte after it, which opens that
// byte's line; only "%c" that took a line break leaves no line open.
#include "scan.hpp"

#include "decimal.hpp"

#include <console/console.hpp>

#include <bit>
#include <cstdint>
#include <cstring>

namespace console::detail {
namespace {

bool is_blank(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool is_digit(int c) { return c >= '0' && c <= '9'; }

// Returns a word loaded from memory as if the first byte were the lowest.
std::uint64_t little_endian(std::uint64_t word)
{
    if constexpr (std::endian::native == std::endian::big) return __builtin_bswap64(word);
    return word;
}

// Returns the first byte that is not white space, taking the white space
// before it; -1 at the end of input. Works on the pending window directly,
// so that the source is written back once per window, not once per byte.
int skip_blanks(source& in)
{
    for (;;) {
        const unsigned char* next = in.next;
        const unsigned char* const end = in.end;
        while (next != end && is_blank(*next)) ++next;
        in.next = next;
        if (next != end) return *next;
        if (!in.refill(in)) return -1;
    }
}

// Takes a sign if one stands next; returns whether it was a minus.
bool take_sign(source& in, int c)
{
    if (c != '+' && c != '-') return false;
    take(in);
    return c == '-';
}

constexpr std::uint64_t each_byte(std::uint8_t b) { return 0x0101010101010101u * b; }

// Returns how many of the eight bytes of `word`, first byte lowest, are
// decimal digits before the first that is not.
unsigned leading_digit_count(std::uint64_t word)
{
    // Per byte, zero exactly for a digit: its high nibble must be 3 and its
    // low nibble at most 9; no step carries from one byte into the next.
    const std::uint64_t high = (word & each_byte(0xF0)) ^ each_byte(0x30);
    const std::uint64_t low = ((word & each_byte(0x0F)) + each_byte(0x06)) & each_byte(0xF0);
    const std::uint64_t other = high | low;
    const std::uint64_t marks = (((other & each_byte(0x7F)) + each_byte(0x7F)) | other) & each_byte(0x80);
    return marks == 0 ? 8 : static_cast<unsigned>(std::countr_zero(marks)) / 8;
}

// Returns the value of the first `count` (1 to 8) bytes of `word`, all digits,
// the first byte the most significant.
std::uint32_t digits_value(std::uint64_t word, unsigned count)
{
    // The digits move to the top, so the bytes below them read as leading
    // zeros; whatever followed them falls off.
    std::uint64_t v = (word - each_byte('0')) << (8 * (8 - count));
    v = v * 10 + (v >> 8);
    v = (((v & 0x000000FF000000FF) * (100 + (1000000ull << 32))) +
         (((v >> 16) & 0x000000FF000000FF) * (1 + (10000ull << 32)))) >> 32;
    return static_cast<std::uint32_t>(v);
}

constexpr std::uint32_t powers_of_ten[9] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

// Reads an integer as "%d" and "%lu" do: a sign and digits, the magnitude
// modulo 2^32, negated modulo 2^32 after a minus. Any case at all: digits
// across refills, runs of any length, the end of input.
[[gnu::noinline]] outcome scan_integer_anywhere(source& in, std::uint32_t& value)
{
    int c = skip_blanks(in);
    const bool negative = take_sign(in, c);
    if (negative || c == '+') c = peek(in);
    if (!is_digit(c)) return c < 0 ? outcome::ended : outcome::failed;
    std::uint32_t magnitude = 0;
    // The digits run to the first other byte, which may lie beyond a refill.
    for (;;) {
        const unsigned char* next = in.next;
        const unsigned char* const end = in.end;
        while (end - next >= 8) {
            std::uint64_t word;
            std::memcpy(&word, next, sizeof word);
            word = little_endian(word);
            const unsigned count = leading_digit_count(word);
            if (count == 0) break;
            magnitude = magnitude * powers_of_ten[count] + digits_value(word, count);
            next += count;
            if (count < 8) break;
        }
        while (next != end && is_digit(*next)) {
            magnitude = magnitude * 10 + static_cast<std::uint32_t>(*next - '0');
            ++next;
        }
        in.next = next;
        if (next != end || !in.refill(in)) break;
    }
    value = negative ? 0u - magnitude : magnitude;
    return outcome::stored;
}

// Reads an integer into a 16-bit or 32-bit destination as
// scan_integer_anywhere does, the common case inline: blanks, a sign, one to
// seven digits and the byte after them, all in the pending window. One word
// holds the digits, and no branch depends on the sign or on how many digits
// there are. Both words, with and without a sign, are loaded at once, so that
// where the next number starts waits on as few steps as can be.
template <class T>
[[gnu::always_inline]] inline outcome scan_integer(source& in, T& value)
{
    in.line_open = true;
    const unsigned char* next = in.next;
    const unsigned char* const end = in.end;
    while (next != end && is_blank(*next)) ++next;
    std::uint32_t magnitude = 0;
    if (end - next < 9) {
        in.next = next;
        const outcome result = scan_integer_anywhere(in, magnitude);
        if (result == outcome::stored) value = static_cast<T>(magnitude);
        return result;
    }
    std::uint64_t unsigned_word, signed_word;
    std::memcpy(&unsigned_word, next, sizeof unsigned_word);
    std::memcpy(&signed_word, next + 1, sizeof signed_word);
    const int c = *next;
    const bool negative = c == '-';
    const bool sign = negative || c == '+';
    const std::uint64_t word = little_endian(sign ? signed_word : unsigned_word);
    const unsigned count = leading_digit_count(word);
    if (count - 1 >= 7) {
        in.next = next;
        const outcome result = scan_integer_anywhere(in, magnitude);
        if (result == outcome::stored) value = static_cast<T>(magnitude);
        return result;
    }
    magnitude = digits_value(word, count);
    in.next = next + sign + count;
    value = static_cast<T>(negative ? 0u - magnitude : magnitude);
    return outcome::stored;
}

// Adds one digit to the number: leading zeros only move the point, and
// digits beyond what decides the rounding only leave a trace in `truncated`.
void add_digit(decimal& number, int digit, bool after_point)
{
    if (number.count == 0 && digit == 0) {
        if (after_point) --number.exponent;
    } else if (number.count < decimal::max_digits) {
        number.digits[number.count++] = static_cast<std::uint8_t>(digit);
        if (after_point) --number.exponent;
    } else {
        number.truncated = number.truncated || digit != 0;
        if (!after_point) ++number.exponent;
    }
}

// Reads the digits of an exponent; a run too long for any float saturates.
std::int64_t scan_exponent(source& in)
{
    int c = peek(in);
    const bool negative = take_sign(in, c);
    std::int64_t magnitude = 0;
    for (c = peek(in); is_digit(c); c = peek(in)) {
        if (magnitude < 100'000'000'000'000'000) magnitude = magnitude * 10 + (c - '0');
        take(in);
    }
    return negative ? -magnitude : magnitude;
}

}  // namespace

void scan_blanks(source& in)
{
    in.line_open = true;
    skip_blanks(in);
}

outcome scan_int16(source& in, std::int16_t& value) { return scan_integer(in, value); }

outcome scan_uint32(source& in, std::uint32_t& value) { return scan_integer(in, value); }

outcome scan_real(source& in, float& value)
{
    in.line_open = true;
    decimal number;
    int c = skip_blanks(in);
    number.negative = take_sign(in, c);
    bool any_digit = false;
    bool after_point = false;
    for (c = peek(in);; c = peek(in)) {
        if (is_digit(c)) {
            add_digit(number, c - '0', after_point);
            any_digit = true;
        } else if (c == '.' && !after_point) {
            after_point = true;
        } else {
            break;
        }
        take(in);
    }
    if (!any_digit) return c < 0 ? outcome::ended : outcome::failed;
    // An exponent marker with no digit after it ends the number; it is taken.
    if (c == 'e' || c == 'E') {
        take(in);
        number.exponent += scan_exponent(in);
    }
    value = to_float(number);
    return outcome::stored;
}

outcome scan_character(source& in, char& value)
{
    in.line_open = true;
    const int c = peek(in);
    if (c < 0) return outcome::ended;
    take(in);
    value = static_cast<char>(c);
    in.line_open = c != '\n';
    return outcome::stored;
}

int scan_from(source& in, const format& f, void* const* destinations) { return scan(in, f, destinations); }

}  // namespace console::detail
