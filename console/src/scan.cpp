// What each read conversion takes from pending input. The walker that calls
// them is inline, in <console/detail/walk.hpp>; scan_from runs it over any
// source.
//
// Every conversion ends by looking at the byte after it, which opens that
// byte's line; only "%c" that took a line break leaves no line open.
#include "scan.hpp"

#include "decimal.hpp"

#include <console/console.hpp>

#include <cstdint>

namespace console::detail {
namespace {

bool is_digit(int c) { return c >= '0' && c <= '9'; }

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
        if (!refill_source(in)) return -1;
    }
}

// Takes a sign if one stands next; returns whether it was a minus.
bool take_sign(source& in, int c)
{
    if (c != '+' && c != '-') return false;
    take(in);
    return c == '-';
}

constexpr std::uint32_t powers_of_ten[9] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

// Reads an integer as "%d" and "%lu" do: a sign and digits, the magnitude
// modulo 2^32, negated modulo 2^32 after a minus. Any case at all: digits
// across refills, runs of any length, the end of input.
outcome scan_integer_anywhere(source& in, std::uint32_t& value)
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
            const std::uint64_t values = digit_values(load_word(next));
            const unsigned count = bytes_before(non_digits(values));
            if (count == 0) break;
            magnitude = magnitude * powers_of_ten[count] + digits_value(values, count);
            next += count;
            if (count < 8) break;
        }
        while (next != end && is_digit(*next)) {
            magnitude = magnitude * 10 + static_cast<std::uint32_t>(*next - '0');
            ++next;
        }
        in.next = next;
        if (next != end || !refill_source(in)) break;
    }
    value = negative ? 0u - magnitude : magnitude;
    return outcome::stored;
}

// Reads an integer into a 16-bit or 32-bit destination as
// scan_integer_anywhere does.
template <class T> outcome read_integer(source& in, T& value)
{
    in.line_open = true;
    std::uint32_t magnitude = 0;
    const outcome result = scan_integer_anywhere(in, magnitude);
    if (result == outcome::stored) value = static_cast<T>(magnitude);
    return result;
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

outcome scan_int16(source& in, std::int16_t& value) { return read_integer(in, value); }

outcome scan_uint32(source& in, std::uint32_t& value) { return read_integer(in, value); }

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
