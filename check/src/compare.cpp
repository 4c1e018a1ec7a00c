// The comparison and its verdicts.
#include "compare.hpp"

#include <console/detail/cp1252.hpp>

#include <algorithm>
#include <cstdint>

namespace check {

namespace {

using console::detail::cp1252_to_unicode;
using console::detail::unicode_to_cp1252;

// Writes a code point as one, two or three UTF-8 bytes, enough for the values the Windows-1252
// table gives: 0xE9 becomes C3 A9.
void append_utf8(std::string& out, char32_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Returns the Windows-1252 byte that the UTF-8 sequence at `at` stands for,
// and its length in `length`; -1 when there is no such sequence there.
int utf8_letter(const std::string& text, std::size_t at, std::size_t& length)
{
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    // The bound check makes a sequence cut short at the end of the text give -1.
    const auto continues = [&](std::size_t i) { return i < text.size() && (byte(i) & 0xC0) == 0x80; };
    char32_t code = 0;
    if ((byte(at) & 0xE0) == 0xC0 && continues(at + 1)) {
        // Two bytes carry 5 + 6 bits: C3 A8 gives 0xE8.
        code = static_cast<char32_t>(((byte(at) & 0x1F) << 6) | (byte(at + 1) & 0x3F));
        length = 2;
    } else if ((byte(at) & 0xF0) == 0xE0 && continues(at + 1) && continues(at + 2)) {
        code = static_cast<char32_t>(((byte(at) & 0x0F) << 12) | ((byte(at + 1) & 0x3F) << 6) | (byte(at + 2) & 0x3F));
        length = 3;
    } else {
        return -1;
    }
    // A code point under 0x80, such as an overlong form of ASCII, and any that the table maps
    // below 0x80 give -1, so those bytes are copied as they are.
    const int letter = code >= 0x80 ? unicode_to_cp1252(code) : -1;
    return letter >= 0x80 ? letter : -1;
}

}  // namespace

// Rewrites a received text in the exercise's single-byte encoding: each UTF-8 letter Windows-1252
// has becomes its one byte, and CR LF becomes LF. `used` records which of the two was needed.
std::string as_exercise_bytes(const std::string& text, allowances& used)
{
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = 0;
        const int letter = utf8_letter(text, i, length);
        if (letter >= 0) {
            out += static_cast<char>(letter);
            used.utf8 = true;
            i += length;
        } else if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            used.crlf = true;
            ++i;
        } else {
            out += text[i++];
        }
    }
    return out;
}

namespace {

// The index of the first differing byte within the shorter length, so when one text is a prefix of
// the other it is the shorter one's length: "abc" and "abd" give 2, and so do "ab" and "abc".
std::size_t first_difference(const std::string& a, const std::string& b)
{
    return static_cast<std::size_t>(
        std::mismatch(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(std::min(a.size(), b.size())), b.begin())
            .first -
        a.begin());
}

std::size_t line_of(const std::string& text, std::size_t at)
{
    // One-based: the newlines before `at`, plus one.
    return static_cast<std::size_t>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n')) + 1;
}

bool is_number_part(char c) { return (c >= '0' && c <= '9') || c == '.' || c == '-'; }
bool is_word_part(char c)
{
    // Bytes from 0x80 up count as letters, because accented letters are single Windows-1252 bytes
    // there.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || static_cast<unsigned char>(c) >= 0x80;
}

// Returns the run of characters around `at` for which `part` holds, starting
// where the run that holds `at` (or ends just before it) starts.
template <class Part> std::string token_at(const std::string& text, std::size_t at, Part part)
{
    // In "x 123 y" with `at` 3 the run goes back to 2 and forward to 5, giving "123".
    std::size_t start = at;
    while (start > 0 && part(text[start - 1])) --start;
    std::size_t end = at;
    while (end < text.size() && part(text[end])) ++end;
    return text.substr(start, end - start);
}

bool ends_line(const std::string& text, std::size_t at) { return at >= text.size() || text[at] == '\n'; }

std::string quoted(const std::string& bytes) { return "«" + visible(bytes) + "»"; }

// What the exercise writes from `at` to the end of that line, quoted.
std::string rest_of_line(const std::string& text, std::size_t at)
{
    const std::size_t end = text.find('\n', at);
    return quoted(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
}

std::string describe(const std::string& expected, const std::string& received, std::size_t at)
{
    const std::string line = std::to_string(line_of(expected, at));
    const bool more_expected = at < expected.size();
    const bool more_received = at < received.size();
    const char e = more_expected ? expected[at] : '\0';
    const char r = more_received ? received[at] : '\0';

    // The order of the tests matters: a missing or extra space at the end of a line is told before
    // the general cases. Expected "ciao \n", received "ciao\n", at 4 gives "manca uno spazio".
    if (e == ' ' && ends_line(expected, at + 1) && ends_line(received, at))
        return "manca uno spazio alla fine della riga " + line;
    if (r == ' ' && ends_line(received, at + 1) && ends_line(expected, at))
        return "c'è uno spazio in più alla fine della riga " + line;
    if (e == '\n' && !more_received) return "manca l'a capo alla fine della riga " + line;
    if (r == '\n' && !more_expected) return "c'è un a capo in più alla fine della riga " + line;
    if (!more_received)
        return "il programma ha finito prima: manca " + rest_of_line(expected, at) + " alla riga " + line;
    if (!more_expected) return "il programma ha scritto di più: " + rest_of_line(received, at) + " dopo la fine";
    if (e == '\n')
        return "la riga " + line + " dovrebbe finire qui, il programma ha scritto ancora " + rest_of_line(received, at);
    if (r == '\n')
        return "il programma ha finito la riga " + line + " troppo presto: manca " + rest_of_line(expected, at);
    if (r == '\t')
        return "c'è una tabulazione alla riga " + line + " dove ci si aspettava " + quoted(std::string(1, e));
    // A number or a word that differs is shown whole, as it was written.
    const auto part = [](char c) { return is_number_part(c) || is_word_part(c); };
    // With expected "somma: 12" and received "somma: 13", at 8 both tokens are read whole, giving
    // "il programma ha scritto 13, ci si aspettava 12", with no line number.
    if (part(e) && part(r)) {
        const std::string wrote = token_at(received, at, part);
        const std::string wanted = token_at(expected, at, part);
        const bool numbers = std::all_of(wrote.begin(), wrote.end(), is_number_part) &&
                             std::all_of(wanted.begin(), wanted.end(), is_number_part);
        if (numbers) return "il programma ha scritto " + wrote + ", ci si aspettava " + wanted;
        return "il programma ha scritto " + quoted(wrote) + ", ci si aspettava " + quoted(wanted) + " alla riga " +
               line;
    }
    return "alla riga " + line + " ci si aspettava " + quoted(std::string(1, e)) + ", il programma ha scritto " +
           quoted(std::string(1, r));
}

}  // namespace

comparison compare(const std::string& expected, const std::string& received, bool strict)
{
    comparison result;
    // Unless strict, UTF-8 letters and CR LF are converted before comparing, and result.used
    // records that they were.
    result.received = strict ? received : as_exercise_bytes(received, result.used);
    result.same = result.received == expected;
    if (result.same) return result;
    result.at = first_difference(expected, result.received);
    result.verdict = describe(expected, result.received, result.at);
    // Under --strict, say when an allowance would have made the texts agree.
    if (strict) {
        allowances would;
        // Under strict the conversion is done only to explain the difference; `same` stays false.
        if (as_exercise_bytes(received, would) == expected) {
            result.verdict = would.utf8 && would.crlf
                                 ? "lettere accentate in UTF-8 e a capo CR LF: con --strict non sono ammessi"
                             : would.utf8 ? "lettere accentate in UTF-8: con --strict non sono ammesse"
                                          : "a capo CR LF: con --strict non sono ammessi";
        }
    }
    return result;
}

std::string visible(const std::string& bytes)
{
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<std::uint8_t>(bytes[i]);
        // A space shows as "·" only when the run of spaces that holds it reaches the end of the
        // text or a line end: "a  \n" gives "a··↵", while "a b" stays as it is.
        if (byte == ' ') {
            std::size_t next = i;
            while (next < bytes.size() && bytes[next] == ' ') ++next;
            out += next == bytes.size() || bytes[next] == '\n' || bytes[next] == '\r' ? "·" : " ";
        } else if (byte == '\n') {
            out += "↵";
        } else if (byte == '\t') {
            out += "→";
        } else if (byte == '\r') {
            out += "␍";
        } else if (byte < 0x20 || byte == 0x7F || (byte >= 0x80 && cp1252_to_unicode(byte) == 0)) {
            static const char digits[] = "0123456789ABCDEF";
            out += "\\x";
            out += digits[byte >> 4];
            out += digits[byte & 0xF];
        } else {
            // Every other byte is read as Windows-1252 and written out as UTF-8, so it shows as
            // the letter the exercise meant.
            append_utf8(out, cp1252_to_unicode(byte));
        }
    }
    return out;
}

}  // namespace check
