// Coverage-guided fuzzing of the reader: arbitrary bytes, handed out a few at
// a time, read by a sequence of formats and discards that the fuzz input
// chooses. Every step is checked against a model of the reading rules, kept
// deliberately plain and separate from the runtime: the C library's strtof
// for the nearest float, 64-bit arithmetic for the integer wrap, and the
// bytes each conversion may consume and look at.
//
// Input layout: byte 0 picks the size of the pieces the input arrives in
// (0: all at once), byte 1 the number of steps, then one byte per step; the
// rest is the text read.
#include "pending.hpp"
#include "scan.hpp"

#include <console/console.hpp>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

using console::scan_format;
using console::detail::format;
using console::detail::piece_kind;
using console::detail::source;

// ---------------------------------------------------------------------------
// The source under test: the text in pieces of `step` bytes, each piece in a
// heap block of its own exact size and freed at the next refill, so that the
// sanitizer catches any byte read outside the pending window.

struct pieces {
    source s{nullptr, nullptr, refill};  // first, so that refill can find the rest
    const std::string* text = nullptr;
    std::size_t step = 0;
    std::size_t given = 0;
    int refills_at_end = 0;
    std::unique_ptr<unsigned char[]> block;

    static bool refill(source& from)
    {
        pieces& p = reinterpret_cast<pieces&>(from);
        // A read asks for more only when nothing is pending; asking earlier
        // would wait for a line that the user has no reason to type.
        if (from.next != from.end) std::abort();
        if (p.given == p.text->size()) {
            ++p.refills_at_end;
            return false;
        }
        const std::size_t size = std::min(p.step, p.text->size() - p.given);
        p.block = std::make_unique<unsigned char[]>(size);
        std::memcpy(p.block.get(), p.text->data() + p.given, size);
        p.given += size;
        from.next = p.block.get();
        from.end = p.block.get() + size;
        return true;
    }

    // Returns how many bytes of the text the reads have taken.
    std::size_t taken() const { return given - static_cast<std::size_t>(s.end - s.next); }
};

// ---------------------------------------------------------------------------
// The model: the same reading rules, over the whole text at once.

bool is_blank(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }

enum class outcome { stored, failed, ended };

struct model {
    const std::string& text;
    std::size_t at = 0;      // the first byte not taken
    std::size_t looked = 0;  // bytes looked at so far, the end of input counting as one more
    bool line_open = false;

    bool at_end() const { return at == text.size(); }
    unsigned char next() const { return static_cast<unsigned char>(text[at]); }
    // Notes that the read has seen the byte at `at`, or the end of input.
    void look() { looked = std::max(looked, at + 1); }

    void skip_blanks()
    {
        while (!at_end() && is_blank(next())) ++at;
        look();
    }

    // The magnitude modulo 2^32, negated modulo 2^32 after a minus.
    outcome whole_number(std::uint32_t& value)
    {
        skip_blanks();
        if (at_end()) return outcome::ended;
        const bool negative = next() == '-';
        if (next() == '-' || next() == '+') ++at;
        look();
        if (at_end()) return outcome::ended;
        if (!is_digit(next())) return outcome::failed;
        std::uint64_t magnitude = 0;
        for (; !at_end() && is_digit(next()); ++at) magnitude = (magnitude * 10 + (next() - '0')) % 0x1'0000'0000u;
        look();
        value = static_cast<std::uint32_t>(negative ? (0x1'0000'0000u - magnitude) % 0x1'0000'0000u : magnitude);
        return outcome::stored;
    }

    // A sign, digits with at most one point, and an exponent marker with an
    // optional sign and digits; the value is what strtof makes of that text.
    outcome real(float& value)
    {
        skip_blanks();
        if (at_end()) return outcome::ended;
        const std::size_t start = at;
        if (next() == '-' || next() == '+') ++at;
        bool any_digit = false;
        bool point = false;
        for (; !at_end(); ++at) {
            if (is_digit(next()))
                any_digit = true;
            else if (next() == '.' && !point)
                point = true;
            else
                break;
        }
        look();
        if (!any_digit) return at_end() ? outcome::ended : outcome::failed;
        if (!at_end() && (next() == 'e' || next() == 'E')) {
            ++at;
            look();
            if (!at_end() && (next() == '-' || next() == '+')) ++at;
            while (!at_end() && is_digit(next())) ++at;
            look();
        }
        value = std::strtof(text.substr(start, at - start).c_str(), nullptr);
        return outcome::stored;
    }

    outcome character(char& value)
    {
        look();
        if (at_end()) return outcome::ended;
        value = text[at++];
        return outcome::stored;
    }

    // Runs the format as scanf does; returns the count or -1.
    int scan(const format& f, void* const* destinations)
    {
        int stored = 0;
        for (std::size_t i = 0; i < f.count; ++i) {
            const piece_kind kind = f.pieces[i].kind;
            line_open = true;
            if (kind == piece_kind::blanks) {
                skip_blanks();
                continue;
            }
            void* destination = destinations[stored];
            outcome result = outcome::stored;
            std::uint32_t integer = 0;
            switch (kind) {
            case piece_kind::int16:
                result = whole_number(integer);
                if (result == outcome::stored)
                    *static_cast<std::int16_t*>(destination) = static_cast<std::int16_t>(integer & 0xFFFF);
                break;
            case piece_kind::uint32:
                result = whole_number(integer);
                if (result == outcome::stored) *static_cast<std::uint32_t*>(destination) = integer;
                break;
            case piece_kind::real: result = real(*static_cast<float*>(destination)); break;
            default:
                result = character(*static_cast<char*>(destination));
                if (result == outcome::stored && *static_cast<char*>(destination) == '\n') line_open = false;
                break;
            }
            if (result == outcome::ended && stored == 0) return -1;
            if (result != outcome::stored) break;
            ++stored;
        }
        return stored;
    }

    // Drops the rest of the open line with its line break.
    void discard()
    {
        if (!line_open) return;
        line_open = false;
        while (!at_end() && next() != '\n') ++at;
        look();
        if (!at_end()) ++at;
    }
};

// ---------------------------------------------------------------------------
// The steps a fuzz input chooses from.

struct step_kind {
    const char* name;
    format parsed;  // count 0: discard pending input
};

const step_kind steps[] = {
    {"%d", scan_format<std::int16_t>("%d").parsed},
    {"%lu", scan_format<std::uint32_t>("%lu").parsed},
    {"%f", scan_format<float>("%f").parsed},
    {"%c", scan_format<char>("%c").parsed},
    {"%d %d %d", scan_format<std::int16_t, std::int16_t, std::int16_t>("%d %d %d").parsed},
    {"%f %f", scan_format<float, float>("%f %f").parsed},
    {"%f %f %f", scan_format<float, float, float>("%f %f %f").parsed},
    {"%f %f %f %f", scan_format<float, float, float, float>("%f %f %f %f").parsed},
    {"discard", {}},
    {"%lu%c", scan_format<std::uint32_t, char>("%lu%c").parsed},
    {" %c", scan_format<char>(" %c").parsed},
    {"%c%d", scan_format<char, std::int16_t>("%c%d").parsed},
};

// Destinations for one step, each kind in its own array, filled with
// sentinels that a read which stores nothing leaves in place.
struct destinations {
    std::int16_t int16[4] = {0x5A5A, 0x5A5A, 0x5A5A, 0x5A5A};
    std::uint32_t uint32[4] = {0xA5A5A5A5, 0xA5A5A5A5, 0xA5A5A5A5, 0xA5A5A5A5};
    float real[4] = {-7.5f, -7.5f, -7.5f, -7.5f};
    char character[4] = {'?', '?', '?', '?'};
    void* pointers[5] = {};

    explicit destinations(const format& f)
    {
        int n = 0;
        int counts[4] = {};
        for (std::size_t i = 0; i < f.count; ++i) {
            switch (f.pieces[i].kind) {
            case piece_kind::int16: pointers[n++] = &int16[counts[0]++]; break;
            case piece_kind::uint32: pointers[n++] = &uint32[counts[1]++]; break;
            case piece_kind::real: pointers[n++] = &real[counts[2]++]; break;
            case piece_kind::character: pointers[n++] = &character[counts[3]++]; break;
            default: break;
            }
        }
    }

    // Compares bit for bit, so that a float differs from another by its bits.
    bool operator==(const destinations& other) const
    {
        return std::memcmp(int16, other.int16, sizeof int16) == 0 &&
               std::memcmp(uint32, other.uint32, sizeof uint32) == 0 &&
               std::memcmp(real, other.real, sizeof real) == 0 &&
               std::memcmp(character, other.character, sizeof character) == 0;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2) return 0;
    const std::size_t step_count = std::min<std::size_t>(data[1] % 16 + 1, size - 2);
    const std::uint8_t* chosen = data + 2;
    const std::string text(reinterpret_cast<const char*>(data + 2 + step_count), size - 2 - step_count);
    const std::size_t piece_size = data[0] == 0 ? std::max<std::size_t>(text.size(), 1) : data[0] % 64 + 1;

    pieces runtime;
    runtime.text = &text;
    runtime.step = piece_size;
    model expected{text};
    for (std::size_t i = 0; i < step_count; ++i) {
        const step_kind& step = steps[chosen[i] % std::size(steps)];
        if (step.parsed.count == 0) {
            console::detail::discard_line(runtime.s);
            expected.discard();
        } else {
            destinations got(step.parsed);
            destinations want(step.parsed);
            const int got_count = console::detail::scan_from(runtime.s, step.parsed, got.pointers);
            const int want_count = expected.scan(step.parsed, want.pointers);
            if (got_count != want_count || !(got == want)) std::abort();
        }
        // The same bytes are taken, and no more are asked for than the
        // reads had to look at.
        if (runtime.taken() != expected.at) std::abort();
        const std::size_t needed =
            std::min(text.size(), (std::min(expected.looked, text.size()) + piece_size - 1) / piece_size * piece_size);
        if (runtime.given != needed) std::abort();
        if ((runtime.refills_at_end > 0) != (expected.looked > text.size())) std::abort();
    }
    return 0;
}
