// The console dialogue: formatted writing and reading, discarding what is
// pending, and the pseudo-random source, with the widths of a 16-bit PC.
//
// Writing. printf writes its text byte for byte and adds nothing. "%d" writes
// a 16-bit signed value (std::int16_t, or an 8-bit one), "%lu" a 32-bit
// unsigned one (std::uint32_t), "%f" a float or double in fixed notation with
// six decimals, rounded from the exact binary value with ties to even. On a
// terminal each text shows at once; elsewhere output is buffered and sent
// before any read that has to wait, and at exit.
//
// Reading. Input comes a line at a time; what a conversion leaves stays
// pending for the next read. A blank in a format skips any run of white space
// (bytes 9 to 13 and 32), as "%d", "%lu" and "%f" also do before their number.
// "%d" and "%lu" take a sign and digits, wrap the magnitude modulo 2^32,
// negate it modulo 2^32 after a minus, and store the low 16 bits (signed) or
// all 32. "%f" takes a sign, digits with at most one point, and an optional
// exponent (e or E, a sign, digits); it stores the float nearest to the exact
// decimal, rounded once. An 'e' with no digit after it ends the number, and
// is consumed with its sign. "%c" stores the next byte, whatever it is.
// When no number can be formed (nothing can start one, or a sign or point has
// no digit after it) nothing is stored, the byte that showed it stays pending
// and the rest of the format is skipped. At the end of input nothing is
// stored, and every later read returns at once.
//
// Texts are written in the source as UTF-8 and checked and turned into
// Windows-1252 at compile time; a format whose conversions do not match its
// arguments' types does not build.
#pragma once

#include <console/detail/format.hpp>
#include <console/detail/walk.hpp>

#include <cstdint>
#include <type_traits>

namespace console {

// What scanf returns when the input ended before its first conversion.
inline constexpr int end_of_input = -1;

namespace detail {

// A format checked, when compiling, against the conversions that its
// arguments' types accept.
template <bool reading, piece_kind... accepted> struct checked_format {
    template <std::size_t N>
    consteval checked_format(const char (&text)[N])
        : parsed(parse_format(text, N - 1, reading, std::array<piece_kind, sizeof...(accepted)>{accepted...}))
    {
    }
    format parsed;
};

}  // namespace detail

// A write format, checked against the types of its arguments.
template <class... Args> using print_format = detail::checked_format<false, detail::print_conversion<Args>...>;

// A read format, checked against the types of its destinations.
template <class... Args> using scan_format = detail::checked_format<true, detail::scan_conversion<Args>...>;

// Writes the format's text with its values in place of the conversions.
// printf and scanf are always inlined, so that the format, a constant, is
// walked when compiling.
template <class... Args>
[[gnu::always_inline]] inline void printf(print_format<std::type_identity_t<Args>...> fmt, Args... args)
{
    const detail::print_arg values[sizeof...(Args) + 1] = {detail::to_print_arg(args)..., {}};
    detail::print(fmt.parsed, values);
}

// Reads by the format into the destinations; returns how many were stored,
// or end_of_input when the input ended before the first was.
template <class... Args>
[[gnu::always_inline]] inline int scanf(scan_format<std::type_identity_t<Args>...> fmt, Args&... destinations)
{
    void* const targets[sizeof...(Args) + 1] = {&destinations..., nullptr};
    return detail::scan(detail::console_input(), fmt.parsed, targets);
}

// Names standard input for fflush.
inline constexpr struct standard_input_t {
} standard_input;

// Discards pending input: the rest of the current line with its line break,
// never a line after it. The next read waits for a new line.
void fflush(standard_input_t);

// Returns the next pseudo-random draw, 0 to 32767.
std::int16_t rand();

// Restarts the pseudo-random sequence from a 16-bit seed.
void srand(std::uint16_t seed);

// Returns the calendar time in whole seconds since 1 January 1970.
std::uint32_t time();

// The only command that the end-of-run facility takes.
struct pause_command {
    template <std::size_t N> consteval pause_command(const char (&text)[N])
    {
        constexpr char pause[] = "PAUSE";
        if (N != sizeof pause) detail::format_error("the end-of-run facility takes only \"PAUSE\"");
        for (std::size_t i = 0; i < N; ++i)
            if (text[i] != pause[i]) detail::format_error("the end-of-run facility takes only \"PAUSE\"");
    }
};

// Ends a run's dialogue: sends what is written. It never starts a shell or
// any other program; on a terminal, the window itself waits to be closed.
void system(pause_command);

}  // namespace console
