// The comparison: the allowances, then the first difference as a kind and a
// place.
#include "compare.hpp"

#include <console/detail/cp1252.hpp>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace check {

void allowances::add(const allowances& other)
{
    utf8 = utf8 || other.utf8;
    cp850 = cp850 || other.cp850;
    crlf = crlf || other.crlf;
    cleared = cleared || other.cleared;
    pause = pause || other.pause;
    trailing_blanks = trailing_blanks || other.trailing_blanks;
    final_line_break = final_line_break || other.final_line_break;
    spellings = spellings || other.spellings;
    if (pause_text.empty()) pause_text = other.pause_text;
}

namespace {

using console::detail::cp1252_to_unicode;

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

// The exercises' own spellings, which a student must copy as they are, and
// how a student corrects them.
const std::pair<std::string, std::string> own_spellings[] = {
    {"qantit\xE0", "quantit\xE0"},
    {"richisti", "richiesti"},
};

std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The expected text with each subset of its own spellings corrected, the
// text as it stands first.
std::vector<std::string> spelling_variants(const std::string& expected)
{
    std::vector<std::string> variants{expected};
    for (const auto& [own, corrected] : own_spellings) {
        if (expected.find(own) == std::string::npos) continue;
        const std::size_t count = variants.size();
        for (std::size_t i = 0; i < count; ++i) variants.push_back(replaced(variants[i], own, corrected));
    }
    return variants;
}

// Removes the blanks at the end of each line.
std::string without_trailing_blanks(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n')
            while (!out.empty() && out.back() == ' ') out.pop_back();
        out += c;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

std::string without_final_break(std::string text)
{
    if (text.ends_with('\n')) text.pop_back();
    return text;
}

std::size_t first_mismatch(const std::string& a, const std::string& b)
{
    const std::size_t n = std::min(a.size(), b.size());
    std::size_t i = 0;
    while (i < n && a[i] == b[i]) ++i;
    return i;
}

bool is_number_part(char c) { return (c >= '0' && c <= '9') || c == '.' || c == '-'; }
bool is_word_part(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || static_cast<unsigned char>(c) >= 0x80;
}
bool is_token_part(char c) { return is_number_part(c) || is_word_part(c); }

// Returns the run of characters around `at` for which `part` holds, starting
// where the run that holds `at` (or ends just before it) starts.
template <class Part> std::string token_at(const std::string& text, std::size_t at, Part part)
{
    std::size_t start = at;
    while (start > 0 && part(text[start - 1])) --start;
    std::size_t end = at;
    while (end < text.size() && part(text[end])) ++end;
    return text.substr(start, end - start);
}

bool ends_line(const std::string& text, std::size_t at) { return at >= text.size() || text[at] == '\n'; }

// The text from `at` to the end of its line.
std::string rest_of_line(const std::string& text, std::size_t at)
{
    const std::size_t end = text.find('\n', at);
    return text.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

difference find_difference(const std::string& expected, const std::string& received)
{
    difference d;
    d.at = first_mismatch(expected, received);
    const std::size_t line_start = d.at == 0 ? std::string::npos : expected.rfind('\n', d.at - 1);
    d.line = static_cast<std::size_t>(
                 std::count(expected.begin(), expected.begin() + static_cast<std::ptrdiff_t>(d.at), '\n')) +
             1;
    d.column = d.at - (line_start == std::string::npos ? 0 : line_start + 1) + 1;
    const bool more_expected = d.at < expected.size();
    const bool more_received = d.at < received.size();
    const char e = more_expected ? expected[d.at] : '\0';
    const char r = more_received ? received[d.at] : '\0';
    const auto set = [&](difference_kind kind, std::string written, std::string wanted) {
        d.kind = kind;
        d.written = std::move(written);
        d.wanted = std::move(wanted);
        return d;
    };

    if (const std::size_t cleared = clear_screen_at(received, d.at); cleared > 0)
        return set(difference_kind::clears_screen, received.substr(d.at, cleared), rest_of_line(expected, d.at));

    if (e == ' ' && ends_line(expected, d.at + 1) && ends_line(received, d.at))
        return set(difference_kind::missing_blank_at_end, "", " ");
    if (r == ' ' && ends_line(received, d.at + 1) && ends_line(expected, d.at))
        return set(difference_kind::extra_blank_at_end, " ", "");
    if (e == '\n' && !more_received && d.at + 1 == expected.size())
        return set(difference_kind::missing_final_break, "", "\n");
    if (r == '\n' && !more_expected && d.at + 1 == received.size())
        return set(difference_kind::extra_final_break, "\n", "");
    if (!more_received) return set(difference_kind::stopped_early, "", rest_of_line(expected, d.at));
    if (!more_expected) {
        const std::size_t from = r == '\n' ? d.at + 1 : d.at;
        return set(difference_kind::wrote_more, received.substr(d.at, from - d.at) + rest_of_line(received, from), "");
    }
    if (e == '\n') return set(difference_kind::line_goes_on, rest_of_line(received, d.at), "");
    if (r == '\n') return set(difference_kind::line_ends_early, "", rest_of_line(expected, d.at));
    if (r == '\t') return set(difference_kind::tab, "\t", std::string(1, e));
    // A number or a word that differs is shown whole, as it was written.
    if (is_token_part(e) && is_token_part(r)) {
        std::string wrote = token_at(received, d.at, is_token_part);
        std::string wanted = token_at(expected, d.at, is_token_part);
        const bool numbers = std::all_of(wrote.begin(), wrote.end(), is_number_part) &&
                             std::all_of(wanted.begin(), wanted.end(), is_number_part);
        return set(numbers ? difference_kind::number : difference_kind::word, std::move(wrote), std::move(wanted));
    }
    return set(difference_kind::character, std::string(1, r), std::string(1, e));
}

// Whether `received` agrees with `expected` once the tolerant allowances are
// made, noting which were needed.
bool agrees_tolerantly(const std::string& expected, const std::string& received, allowances& used)
{
    const std::vector<std::string> variants = spelling_variants(expected);
    for (std::size_t i = 0; i < variants.size(); ++i) {
        const std::string& variant = variants[i];
        const bool same = variant == received;
        const bool blanks = !same && without_trailing_blanks(variant) == without_trailing_blanks(received);
        const bool breaks = !same && without_final_break(variant) == without_final_break(received);
        const bool both = !same && !blanks && !breaks &&
                          without_final_break(without_trailing_blanks(variant)) ==
                              without_final_break(without_trailing_blanks(received));
        if (!same && !blanks && !breaks && !both) continue;
        used.spellings = i > 0;
        used.trailing_blanks = blanks || both;
        used.final_line_break = breaks || both;
        return true;
    }
    return false;
}

// The first difference that --tollerante does not allow: against the
// spelling the program agrees with furthest, past blanks at line ends. Its
// offset is the exercise's own, at the same line and column.
difference tolerant_difference(const std::string& expected, const std::string& received)
{
    std::string closest = expected;
    for (const std::string& variant : spelling_variants(expected))
        if (first_mismatch(variant, received) > first_mismatch(closest, received)) closest = variant;
    difference d = find_difference(closest, received);
    if (d.kind == difference_kind::missing_blank_at_end || d.kind == difference_kind::extra_blank_at_end)
        d = find_difference(without_trailing_blanks(closest), without_trailing_blanks(received));
    std::size_t line_start = 0;
    for (std::size_t line = 1; line < d.line; ++line) line_start = expected.find('\n', line_start) + 1;
    d.at = std::min(line_start + d.column - 1, expected.find('\n', line_start));
    d.at = std::min(d.at, expected.size());
    return d;
}

// Returns the received text in the exercise's bytes, its lone bytes from
// 0x80 on read as code page 850 where that agrees with the exercise further
// than Windows-1252 does.
std::string read_as_exercise(const std::string& expected, const std::string& received, text_start from,
                             allowances& used)
{
    allowances as_1252 = used;
    std::string text = as_exercise_bytes(received, as_1252, from);
    allowances as_850 = used;
    std::string in_850 = as_exercise_bytes(received, as_850, from, single_bytes::cp850);
    const bool further = as_850.cp850 && first_mismatch(expected, in_850) > first_mismatch(expected, text);
    used = further ? as_850 : as_1252;
    return further ? in_850 : text;
}

}  // namespace

std::string as_utf8(const std::string& bytes)
{
    std::string out;
    for (char c : bytes) {
        const char32_t code = cp1252_to_unicode(static_cast<std::uint8_t>(c));
        append_utf8(out, code == 0 && c != 0 ? U'\uFFFD' : code);
    }
    return out;
}

comparison compare(const std::string& expected, const std::string& received, tolerance how, text_start from)
{
    comparison result;
    result.received = how == tolerance::strict ? received : read_as_exercise(expected, received, from, result.used);
    result.same = result.received == expected;
    if (!result.same && how == tolerance::tolerant)
        result.same = agrees_tolerantly(expected, result.received, result.used);
    if (result.same) return result;
    result.first = how == tolerance::tolerant ? tolerant_difference(expected, result.received)
                                              : find_difference(expected, result.received);
    if (how == tolerance::strict) {
        const comparison usual = compare(expected, received, tolerance::normal, from);
        result.strict_only = usual.same;
        result.would = usual.used;
    }
    return result;
}

std::size_t width(const std::string& utf8)
{
    return static_cast<std::size_t>(
        std::count_if(utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find('\n', start);
        const std::size_t next = end == std::string::npos ? text.size() : end + 1;
        lines.push_back(text.substr(start, next - start));
        start = next;
    }
    return lines;
}

std::string visible(const std::string& bytes)
{
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<std::uint8_t>(bytes[i]);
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
            append_utf8(out, cp1252_to_unicode(byte));
        }
    }
    return out;
}

}  // namespace check
