// A program's text read in the exercise's bytes: accented letters in UTF-8
// (a source saved in UTF-8) or in code page 850 (a Windows console's, which
// students write as "\x8a" so that "è" shows there), CR LF line breaks, and
// the clearing of the screen before its first words.
#include "compare.hpp"

#include <console/detail/cp1252.hpp>

#include <cstdint>
#include <string_view>

namespace check {

namespace {

using console::detail::unicode_to_cp1252;

// Code points of code page 850's bytes 0x80 to 0xFF, the Windows console's
// in Western Europe. Written out, as the console's Windows-1252 table is:
// the checker's core also runs in the page, which has no iconv tables.
// clang-format off
constexpr char16_t cp850_high[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // Ç ü é â ä à å ç
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // ê ë è ï î ì Ä Å
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // É æ Æ ô ö ò û ù
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192,  // ÿ Ö Ü ø £ Ø × ƒ
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // á í ó ú ñ Ñ ª º
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // ¿ ® ¬ ½ ¼ ¡ « »
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0,  // ░ ▒ ▓ │ ┤ Á Â À
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510,  // © ╣ ║ ╗ ╝ ¢ ¥ ┐
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,  // └ ┴ ┬ ├ ─ ┼ ã Ã
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,  // ╚ ╔ ╩ ╦ ╠ ═ ╬ ¤
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE,  // ð Ð Ê Ë È ı Í Î
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,  // Ï ┘ ┌ █ ▄ ¦ Ì ▀
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,  // Ó ß Ô Ò õ Õ µ þ
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4,  // Þ Ú Û Ù ý Ý ¯ ´
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,  // soft hyphen ± ‗ ¾ ¶ § ÷ ¸
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,  // ° ¨ · ¹ ³ ² ■ no-break space
};
// clang-format on

// What clears a screen, as `clear` and `tput clear` write it (xterm:
// ESC[H ESC[2J ESC[3J; linux: ESC[H ESC[J ESC[3J; vt100 and `clear -x`
// without ESC[3J), as students write it by hand (ESC[1;1H, ESC c), and the
// form feed that `cls` writes when its output is no console. Only the parts
// that erase make a run of them a clearing: a cursor sent home alone is not.
struct clear_part {
    std::string_view bytes;
    bool erases;
};
// clang-format off
constexpr clear_part clear_parts[] = {
    {"\x1b[H", false}, {"\x1b[1;1H", false}, {"\x1b[;H", false},  // the cursor home
    {"\x1b[3J", false},                                            // the scrollback erased
    {"\x1b[2J", true}, {"\x1b[J", true}, {"\x1b[0J", true},        // the screen erased
    {"\x1b" "c", true},                                            // the terminal reset
    {"\f", true},                                                  // a page fed
};
// clang-format on

// Returns the Windows-1252 byte that the UTF-8 sequence at `at` stands for,
// and its length in `length`; -1 when there is no such sequence there.
int utf8_letter(const std::string& text, std::size_t at, std::size_t& length)
{
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const auto continues = [&](std::size_t i) { return i < text.size() && (byte(i) & 0xC0) == 0x80; };
    char32_t code = 0;
    if ((byte(at) & 0xE0) == 0xC0 && continues(at + 1)) {
        code = static_cast<char32_t>(((byte(at) & 0x1F) << 6) | (byte(at + 1) & 0x3F));
        length = 2;
    } else if ((byte(at) & 0xF0) == 0xE0 && continues(at + 1) && continues(at + 2)) {
        code = static_cast<char32_t>(((byte(at) & 0x0F) << 12) | ((byte(at + 1) & 0x3F) << 6) | (byte(at + 2) & 0x3F));
        length = 3;
    } else {
        return -1;
    }
    const int letter = code >= 0x80 ? unicode_to_cp1252(code) : -1;
    return letter >= 0x80 ? letter : -1;
}

// Returns the Windows-1252 byte of a code page 850 byte; -1 when Windows-1252
// has no such character (the frames' lines, the shades).
int cp850_letter(std::uint8_t byte) { return unicode_to_cp1252(cp850_high[byte - 0x80]); }

}  // namespace

std::size_t clear_screen_at(const std::string& text, std::size_t at)
{
    std::size_t end = at;
    std::size_t erased_to = at;
    for (bool found = true; found;) {
        found = false;
        for (const clear_part& part : clear_parts) {
            if (text.compare(end, part.bytes.size(), part.bytes) != 0) continue;
            end += part.bytes.size();
            if (part.erases) erased_to = end;
            found = true;
        }
    }
    // A run counts when one of its parts erases, and is taken whole.
    return erased_to == at ? 0 : end - at;
}

std::string as_exercise_bytes(const std::string& text, allowances& used, text_start from, single_bytes bytes)
{
    std::string out;
    std::size_t i = from == text_start::first_words ? clear_screen_at(text, 0) : 0;
    used.cleared = used.cleared || i > 0;
    while (i < text.size()) {
        std::size_t length = 0;
        const auto byte = static_cast<std::uint8_t>(text[i]);
        const int letter = utf8_letter(text, i, length);
        const int single = byte >= 0x80 && bytes == single_bytes::cp850 ? cp850_letter(byte) : -1;
        if (letter >= 0) {
            out += static_cast<char>(letter);
            used.utf8 = true;
            i += length;
        } else if (single >= 0) {
            out += static_cast<char>(single);
            used.cp850 = true;
            ++i;
        } else if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            used.crlf = true;
            ++i;
        } else {
            out += text[i++];
        }
    }
    return out;
}

}  // namespace check
