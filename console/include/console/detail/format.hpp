// Formats checked and taken apart at compile time: which conversions a format
// holds, that each matches its argument's type, and its text in Windows-1252.
#pragma once

#include <console/detail/cp1252.hpp>

#include <array>
#include <cstddef>
#include <cstdint>

namespace console::detail {

// What one part of a format does.
enum class piece_kind : std::uint8_t {
    text,         // bytes of the literal, copied as they stand
    byte,         // one Windows-1252 byte that stands for a UTF-8 letter of the literal
    blanks,       // reading: skip any run of white space
    int16,        // "%d"
    uint32,       // "%lu"
    real,         // "%f"
    character,    // "%c"
    unsupported,  // an argument type that no conversion takes
};

struct piece {
    piece_kind kind;
    std::uint8_t byte;
    std::uint16_t begin;   // text: where it starts in the literal
    std::uint16_t length;  // text: how many bytes
};

inline constexpr std::size_t max_pieces = 16;

// A format taken apart: the literal it came from and its pieces, in order.
struct format {
    const char* literal;
    std::uint8_t count;
    std::array<piece, max_pieces> pieces;
};

// The conversions that a write and a read accept for each argument type.
template <class T> constexpr piece_kind print_conversion = piece_kind::unsupported;
template <> inline constexpr piece_kind print_conversion<std::int16_t> = piece_kind::int16;
template <> inline constexpr piece_kind print_conversion<std::int8_t> = piece_kind::int16;
template <> inline constexpr piece_kind print_conversion<std::uint8_t> = piece_kind::int16;
template <> inline constexpr piece_kind print_conversion<std::uint32_t> = piece_kind::uint32;
template <> inline constexpr piece_kind print_conversion<float> = piece_kind::real;
template <> inline constexpr piece_kind print_conversion<double> = piece_kind::real;

template <class T> constexpr piece_kind scan_conversion = piece_kind::unsupported;
template <> inline constexpr piece_kind scan_conversion<std::int16_t> = piece_kind::int16;
template <> inline constexpr piece_kind scan_conversion<std::uint32_t> = piece_kind::uint32;
template <> inline constexpr piece_kind scan_conversion<float> = piece_kind::real;
template <> inline constexpr piece_kind scan_conversion<char> = piece_kind::character;

// White space, which a blank in a read format and every number skip.
constexpr bool is_blank(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Reached only by a format that is wrong; being no constant expression, the
// call stops the build, and the compiler's message shows the reason.
void format_error(const char* reason);

// Returns the Windows-1252 byte of the UTF-8 letter that starts at s[i] and
// sets `size` to its length in bytes; stops the build if there is none.
consteval std::uint8_t encode_letter(const char* s, std::size_t n, std::size_t i, std::size_t& size)
{
    const auto lead = static_cast<std::uint8_t>(s[i]);
    size = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (size == 0 || size == 4 || i + size > n) format_error("the text is not UTF-8 with letters of Windows-1252");
    char32_t code = lead & (size == 2 ? 0x1Fu : 0x0Fu);
    for (std::size_t k = 1; k < size; ++k) {
        const auto next = static_cast<std::uint8_t>(s[i + k]);
        if ((next & 0xC0) != 0x80) format_error("the text is not UTF-8");
        code = (code << 6) | (next & 0x3Fu);
    }
    const int byte = unicode_to_cp1252(code);
    if (byte < 0x80) format_error("a letter of the text has no Windows-1252 byte");
    return static_cast<std::uint8_t>(byte);
}

// Takes a format apart and checks each conversion against `expected`, the
// conversions that the arguments' types accept, in order.
template <std::size_t N>
consteval format parse_format(const char* s, std::size_t n, bool reading, const std::array<piece_kind, N>& expected)
{
    format f{s, 0, {}};
    std::size_t used = 0;
    auto add = [&](piece p) {
        if (f.count == max_pieces) format_error("the format has too many pieces");
        f.pieces[f.count++] = p;
    };
    auto convert = [&](piece_kind kind) {
        if (used == N) format_error("the format has more conversions than arguments");
        if (expected[used] != kind) format_error("an argument's type does not match its conversion");
        ++used;
        add({kind, 0, 0, 0});
    };
    if (n > 0xFFFF) format_error("the format is too long");
    for (std::size_t i = 0; i < n;) {
        const char ch = s[i];
        if (ch == '%') {
            const char c1 = i + 1 < n ? s[i + 1] : '\0';
            const char c2 = i + 2 < n ? s[i + 2] : '\0';
            if (c1 == 'd') {
                convert(piece_kind::int16);
                i += 2;
            } else if (c1 == 'l' && c2 == 'u') {
                convert(piece_kind::uint32);
                i += 3;
            } else if (c1 == 'f') {
                convert(piece_kind::real);
                i += 2;
            } else if (c1 == 'c' && reading) {
                convert(piece_kind::character);
                i += 2;
            } else
                format_error("unknown conversion: the formats are %d, %lu, %f, and %c for reading");
        } else if (reading) {
            if (!is_blank(ch)) format_error("a read format holds only conversions and blanks");
            if (f.count == 0 || f.pieces[f.count - 1].kind != piece_kind::blanks) add({piece_kind::blanks, 0, 0, 0});
            ++i;
        } else if (static_cast<std::uint8_t>(ch) >= 0x80) {
            std::size_t size = 0;
            add({piece_kind::byte, encode_letter(s, n, i, size), 0, 0});
            i += size;
        } else {
            std::size_t end = i;
            while (end < n && s[end] != '%' && static_cast<std::uint8_t>(s[end]) < 0x80) ++end;
            add({piece_kind::text, 0, static_cast<std::uint16_t>(i), static_cast<std::uint16_t>(end - i)});
            i = end;
        }
    }
    if (used != N) format_error("the format has fewer conversions than arguments");
    return f;
}

}  // namespace console::detail
