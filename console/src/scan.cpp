// The read format walker and what each conversion takes from pending input.
#include "scan.hpp"

#include "decimal.hpp"

#include <console/console.hpp>

#include <cstdint>

namespace console::detail {
namespace {

enum class outcome : unsigned char { stored, failed, ended };

bool is_blank(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool is_digit(int c) { return c >= '0' && c <= '9'; }

// Returns the first byte that is not white space, taking the white space
// before it; -1 at the end of input.
int skip_blanks(source& in)
{
    int c = peek(in);
    while (is_blank(c)) {
        take(in);
        c = peek(in);
    }
    return c;
}

// Takes a sign if one stands next; returns whether it was a minus.
bool take_sign(source& in, int c)
{
    if (c != '+' && c != '-') return false;
    take(in);
    return c == '-';
}

// Reads an integer as "%d" and "%lu" do: a sign and digits, the magnitude
// modulo 2^32, negated modulo 2^32 after a minus.
outcome scan_integer(source& in, std::uint32_t& value)
{
    int c = skip_blanks(in);
    const bool negative = take_sign(in, c);
    if (negative || c == '+') c = peek(in);
    if (!is_digit(c)) return c < 0 ? outcome::ended : outcome::failed;
    std::uint32_t magnitude = 0;
    do {
        magnitude = magnitude * 10 + static_cast<std::uint32_t>(c - '0');
        take(in);
        c = peek(in);
    } while (is_digit(c));
    value = negative ? 0u - magnitude : magnitude;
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

// Reads a real as "%f" does and stores the float nearest to it.
outcome scan_real(source& in, float& value)
{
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

// Reads "%c": the next byte, whatever it is.
outcome scan_character(source& in, char& value)
{
    const int c = peek(in);
    if (c < 0) return outcome::ended;
    take(in);
    value = static_cast<char>(c);
    return outcome::stored;
}

// Performs one conversion into its destination.
outcome convert(source& in, piece_kind kind, void* destination)
{
    std::uint32_t integer = 0;
    switch (kind) {
    case piece_kind::int16:
    case piece_kind::uint32: {
        const outcome result = scan_integer(in, integer);
        if (result != outcome::stored) return result;
        if (kind == piece_kind::int16) *static_cast<std::int16_t*>(destination) = static_cast<std::int16_t>(integer);
        else *static_cast<std::uint32_t*>(destination) = integer;
        return result;
    }
    case piece_kind::real: return scan_real(in, *static_cast<float*>(destination));
    default: return scan_character(in, *static_cast<char*>(destination));
    }
}

}  // namespace

int scan_from(source& in, const format& f, void* const* destinations)
{
    int stored = 0;
    // Every conversion ends by looking at the byte after it, which opens that
    // byte's line; only "%c" that took a line break leaves no line open.
    bool line_open = true;
    for (std::size_t i = 0; i < f.count; ++i) {
        const piece_kind kind = f.pieces[i].kind;
        line_open = true;
        if (kind == piece_kind::blanks) {
            skip_blanks(in);
            continue;
        }
        void* const destination = destinations[stored];
        const outcome result = convert(in, kind, destination);
        if (result == outcome::ended && stored == 0) return end_of_input;
        if (result != outcome::stored) break;
        ++stored;
        line_open = kind != piece_kind::character || *static_cast<char*>(destination) != '\n';
    }
    in.line_open = line_open;
    return stored;
}

}  // namespace console::detail
