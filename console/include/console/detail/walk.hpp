// The format walkers, inline: where the format is known when compiling, as
// it is at every printf and scanf of a program, each one unrolls into a
// straight run of calls to the conversions, with no table left to walk.
#pragma once

#include <console/detail/digits.hpp>
#include <console/detail/format.hpp>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace console::detail {

// One value to write; the format says which member holds it.
union print_arg {
    std::int32_t integer;
    std::uint32_t unsigned_integer;
    double real;
};

constexpr print_arg to_print_arg(std::int32_t v) { return {.integer = v}; }
constexpr print_arg to_print_arg(std::uint32_t v) { return {.unsigned_integer = v}; }
constexpr print_arg to_print_arg(double v) { return {.real = v}; }

// The free part of the output buffer, which output.cpp owns and sends.
struct output_room {
    unsigned char* next;
    unsigned char* end;
    bool stream;  // standard output is known to be no terminal: texts may wait
};
extern output_room output;

// Copies bytes that do not fit in the room, sending the buffer as it fills.
void put_in_parts(const char* data, std::size_t size);
// Ends one text: on a terminal, or the first time, decides whether it shows now.
void finish_text();

// Adds bytes to the output buffer.
inline void put(const char* data, std::size_t size)
{
    if (size > static_cast<std::size_t>(output.end - output.next)) return put_in_parts(data, size);
    std::memcpy(output.next, data, size);
    output.next += size;
}

inline void put_byte(unsigned char byte)
{
    if (output.next == output.end) return put_in_parts(reinterpret_cast<const char*>(&byte), 1);
    *output.next++ = byte;
}

// Ends one text: on a terminal it shows now; elsewhere it may wait in the buffer.
inline void end_text()
{
    if (!output.stream) finish_text();
}

// The write conversions, in print.cpp.
void put_int16(std::int32_t value);
void put_uint32(std::uint32_t value);
void put_real(double value);

// Writes the format's pieces with the values in place of the conversions.
[[gnu::always_inline]] inline void print(const format& f, const print_arg* args)
{
#pragma GCC unroll 16
    for (std::size_t i = 0; i < f.count; ++i) {
        const piece& p = f.pieces[i];
        switch (p.kind) {
        case piece_kind::text: put(f.literal + p.begin, p.length); break;
        case piece_kind::byte: put_byte(p.byte); break;
        case piece_kind::int16: put_int16((args++)->integer); break;
        case piece_kind::uint32: put_uint32((args++)->unsigned_integer); break;
        case piece_kind::real: put_real((args++)->real); break;
        default: break;
        }
    }
    end_text();
}

// Reading, in scan.cpp and pending.cpp: pending input, and what each
// conversion takes from it.

// Pending input: a window of bytes that conversions take from the front, and
// a way to get more when it runs out. The console's input and a plain string
// are both sources, so the scanners work the same on either.
struct source {
    const unsigned char* next;  // the first byte not yet taken
    const unsigned char* end;
    // Makes more bytes available at next; returns false at the end of input.
    bool (*refill)(source&);
    // Whether part of the current line is pending: a read has looked at a
    // byte of it and not yet taken its line break.
    bool line_open = false;
    // The integer that starts at `ahead`, read with the one before it
    // (scan_integer), and where it ends; `ahead` is null when there is none.
    const unsigned char* ahead = nullptr;
    const unsigned char* ahead_end = nullptr;
    std::uint32_t ahead_value = 0;
};
extern source console_pending;

// Makes more bytes pending; returns false at the end of input. New bytes may
// take the place of old ones, so an integer read ahead is forgotten.
inline bool refill_source(source& s)
{
    s.ahead = nullptr;
    return s.refill(s);
}

// The console's standard input.
inline source& console_input() { return console_pending; }

enum class outcome : unsigned char { stored, failed, ended };

// Each conversion in every case: blanks, numbers across refills, the end of
// input.
void scan_blanks(source& in);
outcome scan_int16(source& in, std::int16_t& value);
outcome scan_uint32(source& in, std::uint32_t& value);
outcome scan_real(source& in, float& value);
outcome scan_character(source& in, char& value);

// Reads the common case of "%d" and "%lu" at `next`, before `end`: a blank
// or none, a sign or none, and digits that end within the word loaded after
// the blank. Returns false in any other case; otherwise sets `value` to the
// number modulo 2^32 and `after` to the byte that ends it. Where the next
// number starts waits on a few steps from that one load: the first byte is
// counted with the digits whatever it is, and whether it was a sign is
// checked beside them, so no step waits on the sign and no branch depends on
// it or on how many digits there are.
[[gnu::always_inline]] inline bool scan_common_integer(const unsigned char* next, const unsigned char* end,
                                                       std::uint32_t& value, const unsigned char*& after)
{
    // Room for the blank and the word after it.
    if (end - next < 9) return false;
    if (is_blank(*next)) ++next;
    const std::uint64_t word = load_word(next);
    const std::uint64_t values = digit_values(word);
    const std::uint64_t marks = non_digits(values);
    const unsigned count = bytes_before(marks & ~std::uint64_t{0x80});
    const auto first = static_cast<unsigned char>(word);
    const bool negative = first == '-';
    const std::uint64_t sign = negative || first == '+';
    // Not the common case: a first byte neither digit nor sign, a sign with
    // no digit after it, or no byte after the digits in the word. The first
    // two are tested on the marks, so that no branch is taken on the sign.
    const std::uint64_t uncommon = ((marks ^ (sign << 7)) & 0x80) | (marks & (sign << 15));
    if (uncommon != 0 || count == 8) return false;
    // A sign adds up as a leading zero; its byte carries nothing into the
    // marks of the digits after it.
    const std::uint32_t magnitude = digits_value(values & ~(sign * 0xFF), count);
    after = next + count;
    // Negated modulo 2^32 after a minus, by arithmetic rather than a choice.
    value = (magnitude ^ (0u - negative)) + negative;
    return true;
}

// Reads "%d" or "%lu" as `any_case` does, the common case inline. A read of
// the common case also reads the integer after it, when that one is of the
// common case too, for the next read to take as it is. So a value is ready
// as soon as its read starts: a branch that the program takes on it (even or
// odd, on numbers typed at random) is decided at once, and when the
// processor has mispredicted it, little work is thrown away.
template <class T>
[[gnu::always_inline]] inline outcome scan_integer(source& in, T& value, outcome (*any_case)(source&, T&))
{
    std::uint32_t got = in.ahead_value;
    const unsigned char* after = in.ahead_end;
    const bool read_ahead = in.ahead != nullptr && in.next == in.ahead;
    if (!read_ahead && !scan_common_integer(in.next, in.end, got, after)) {
        // The destination is handed on as a copy, so that it can stay in a
        // register in the common case.
        T kept = value;
        const outcome result = any_case(in, kept);
        value = kept;
        return result;
    }
    value = static_cast<T>(got);
    in.next = after;
    in.line_open = true;
    in.ahead = scan_common_integer(after, in.end, in.ahead_value, in.ahead_end) ? after : nullptr;
    return outcome::stored;
}

// Reads by the format from `in` into the destinations; returns how many were
// stored, or -1 (end_of_input) when the input ended before the first was.
// A conversion that stores nothing ends the walk.
[[gnu::always_inline]] inline int scan(source& in, const format& f, void* const* destinations)
{
    int stored = 0;
#pragma GCC unroll 16
    for (std::size_t i = 0; i < f.count; ++i) {
        outcome result = outcome::stored;
        switch (f.pieces[i].kind) {
        case piece_kind::blanks: scan_blanks(in); continue;
        case piece_kind::int16:
            result = scan_integer(in, *static_cast<std::int16_t*>(destinations[stored]), scan_int16);
            break;
        case piece_kind::uint32:
            result = scan_integer(in, *static_cast<std::uint32_t*>(destinations[stored]), scan_uint32);
            break;
        case piece_kind::real: result = scan_real(in, *static_cast<float*>(destinations[stored])); break;
        default: result = scan_character(in, *static_cast<char*>(destinations[stored])); break;
        }
        if (result == outcome::ended && stored == 0) return -1;
        if (result != outcome::stored) break;
        ++stored;
    }
    return stored;
}

}  // namespace console::detail
