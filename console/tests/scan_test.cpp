// Reading: what each conversion stores, what it leaves pending, and the
// walker's rules for blanks, failure, discarding and the end of input.
#include "scan.hpp"
#include "pending.hpp"

#include <console/console.hpp>

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace console::detail {
namespace {

std::string rest(const source& s) { return {s.next, s.end}; }

// Reads one value of type T with `fmt` from `input`, starting from `sentinel`.
template <class T> struct one_read {
    int result;
    T value;
    std::string pending;
};

template <class T> one_read<T> read_one(const std::string& input, const scan_format<T>& fmt, T sentinel)
{
    source s = string_source(input.data(), input.size());
    T value = sentinel;
    void* const targets[] = {&value};
    const int result = scan_from(s, fmt.parsed, targets);
    return {result, value, rest(s)};
}

struct integer_case {
    const char* input;
    int result;
    std::int64_t value;  // what is stored, or the sentinel 7 when nothing is
    const char* pending;
};

TEST(scan_int, stores_low_16_bits_and_leaves_the_rest_pending)
{
    const integer_case cases[] = {
        {"42\n", 1, 42, "\n"},
        {"70000\n", 1, 4464, "\n"},
        {"40000", 1, -25536, ""},
        {"65536", 1, 0, ""},
        {"-32768", 1, -32768, ""},
        {"-32769", 1, 32767, ""},
        {"32768", 1, -32768, ""},
        {"4294967297", 1, 1, ""},  // the magnitude wraps modulo 2^32 first
        {"123456789012345678901234567890", 1, 2770, ""},
        {"+5x", 1, 5, "x"},
        {" \t\r\n\v\f 12 13", 1, 12, " 13"},  // leading white space of every kind
        {"0005", 1, 5, ""},
        {"1,5", 1, 1, ",5"},
        {"1.5", 1, 1, ".5"},
        {"x1", 0, 7, "x1"},  // the failing byte stays pending
        {"-x", 0, 7, "x"},   // the sign before it is taken
        {"+-1", 0, 7, "-1"},
        {"- 1", 0, 7, " 1"},
        {"", -1, 7, ""},
        {"  \n ", -1, 7, ""},
        {"-", -1, 7, ""},
    };
    for (const integer_case& c : cases) {
        const auto r = read_one<std::int16_t>(c.input, "%d", 7);
        EXPECT_EQ(r.result, c.result) << c.input;
        EXPECT_EQ(r.value, c.value) << c.input;
        EXPECT_EQ(r.pending, c.pending) << c.input;
    }
}

TEST(scan_int, unsigned_keeps_all_32_bits)
{
    const integer_case cases[] = {
        {"4294967295", 1, 4294967295, ""},
        {"4294967296", 1, 0, ""},
        {"-1", 1, 4294967295, ""},
        {"-5", 1, 4294967291, ""},
        {"99999999999", 1, 1215752191, ""},
        {"65636 ", 1, 65636, " "},
        {"a", 0, 7, "a"},
    };
    for (const integer_case& c : cases) {
        const auto r = read_one<std::uint32_t>(c.input, "%lu", 7);
        EXPECT_EQ(r.result, c.result) << c.input;
        EXPECT_EQ(r.value, c.value) << c.input;
        EXPECT_EQ(r.pending, c.pending) << c.input;
    }
}

struct real_case {
    const char* input;
    int result;
    float value;  // the sentinel 7 when nothing is stored
    const char* pending;
};

TEST(scan_float, stores_the_nearest_float_and_stops_where_the_number_does)
{
    const real_case cases[] = {
        {"0.1\n", 1, 0x1.99999ap-4f, "\n"},  // nearest float, not 0.1
        {"123456.789", 1, 123456.7890625f, ""},
        {"123456.7", 1, 123456.703125f, ""},
        {"1.00000005", 1, 1.0f, ""},
        {"1.0000001", 1, 0x1.000002p+0f, ""},
        {"2.00000001", 1, 2.0f, ""},
        {"16777217", 1, 16777216.0f, ""},  // tie to even, downwards
        {"16777219", 1, 16777220.0f, ""},  // tie to even, upwards
        {"-2.5", 1, -2.5f, ""},
        {"+.5", 1, 0.5f, ""},
        {"5.", 1, 5.0f, ""},
        {"1e3", 1, 1000.0f, ""},
        {"1E-2x", 1, 0.01f, "x"},
        {"2.5e+1", 1, 25.0f, ""},
        {"1e", 1, 1.0f, ""},  // an exponent marker without digits is taken
        {"1e+x", 1, 1.0f, "x"},
        {"1,5", 1, 1.0f, ",5"},  // a comma ends the number
        {"1.2.3", 1, 1.2f, ".3"},
        {"000.000125", 1, 0.000125f, ""},
        {"1e39", 1, INFINITY, ""},
        {"1e-50", 1, 0.0f, ""},
        {".\n", 0, 7.0f, "\n"},  // a point without a digit stores nothing
        {"-.x", 0, 7.0f, "x"},
        {"+\n", 0, 7.0f, "\n"},
        {"e5", 0, 7.0f, "e5"},
        {",5", 0, 7.0f, ",5"},
        {"", -1, 7.0f, ""},
        {"-", -1, 7.0f, ""},
    };
    for (const real_case& c : cases) {
        const auto r = read_one<float>(c.input, "%f", 7.0f);
        EXPECT_EQ(r.result, c.result) << c.input;
        EXPECT_EQ(std::bit_cast<std::uint32_t>(r.value), std::bit_cast<std::uint32_t>(c.value)) << c.input;
        EXPECT_EQ(r.pending, c.pending) << c.input;
    }
}

TEST(scan_float, negative_zero_keeps_its_sign)
{
    EXPECT_EQ(std::bit_cast<std::uint32_t>(read_one<float>("-0", "%f", 7.0f).value), 0x80000000u);
}

TEST(scan_float, thousands_of_digits_round_once)
{
    // 1 + 2^-24 is halfway between 1 and the next float: exactly, it goes to
    // 1; a non-zero digit thousands of places later tips it upwards.
    const std::string half = "1.000000059604644775390625";
    EXPECT_EQ(read_one<float>(half, "%f", 7.0f).value, 1.0f);
    EXPECT_EQ(read_one<float>(half + std::string(5000, '0'), "%f", 7.0f).value, 1.0f);
    EXPECT_EQ(read_one<float>(half + std::string(5000, '0') + "1", "%f", 7.0f).value, 0x1.000002p+0f);
    EXPECT_EQ(read_one<float>(std::string(3000, '9') + "e-2999", "%f", 7.0f).value, 10.0f);
    EXPECT_EQ(read_one<float>("0." + std::string(3000, '0') + "1e3001", "%f", 7.0f).value, 1.0f);
}

TEST(scan_char, takes_any_byte_and_skips_nothing)
{
    EXPECT_EQ(read_one<char>(" n", "%c", 'z').value, ' ');
    EXPECT_EQ(read_one<char>("\n", "%c", 'z').value, '\n');
    const auto r = read_one<char>("no\n", "%c", 'z');
    EXPECT_EQ(r.value, 'n');
    EXPECT_EQ(r.pending, "o\n");
    EXPECT_EQ(read_one<char>("", "%c", 'z').result, -1);
}

TEST(scan_format, blanks_span_lines_and_failure_skips_the_rest)
{
    source s = string_source("1\n\n  2 x 4", 10);
    float a = 0, b = 0, c = 9, d = 9;
    void* const targets[] = {&a, &b, &c, &d};
    EXPECT_EQ(scan_from(s, scan_format<float, float, float, float>("%f %f %f %f").parsed, targets), 2);
    EXPECT_EQ(a, 1.0f);
    EXPECT_EQ(b, 2.0f);
    EXPECT_EQ(c, 9.0f);
    EXPECT_EQ(d, 9.0f);
    EXPECT_EQ(rest(s), "x 4");
    // The next read meets the same byte and fails at once.
    EXPECT_EQ(scan_from(s, scan_format<float>("%f").parsed, targets), 0);
    EXPECT_EQ(rest(s), "x 4");
}

TEST(scan_format, input_ending_midway_returns_what_was_stored)
{
    source s = string_source("3 ", 2);
    std::int16_t a = 0, b = 0, c = 0;
    void* const targets[] = {&a, &b, &c};
    EXPECT_EQ(scan_from(s, scan_format<std::int16_t, std::int16_t, std::int16_t>("%d %d %d").parsed, targets), 1);
    EXPECT_EQ(scan_from(s, scan_format<std::int16_t>("%d").parsed, targets), -1);
    EXPECT_EQ(scan_from(s, scan_format<std::int16_t>("%d").parsed, targets), -1);
}

// Runs `fmt` once over the source, ignoring what it stores.
template <class T> int read_into(source& s, const scan_format<T>& fmt)
{
    T value{};
    void* const targets[] = {&value};
    return scan_from(s, fmt.parsed, targets);
}

TEST(discard, drops_the_rest_of_the_current_line_only)
{
    struct case_t {
        const char* name;
        std::string input;
        bool read_char;  // read "%c" first, else "%d"
        const char* pending_after_discard;
    };
    const case_t cases[] = {
        {"line_break_after_a_number", "10\nn\n", false, "n\n"},
        {"answer_on_the_number_line", "10 n\ns\n", false, "s\n"},
        {"rest_of_an_answer", "no\ns\n", true, "s\n"},
        {"nothing_after_a_taken_line_break", "\nn\n", true, "n\n"},
        {"a_failed_number_opens_its_line", "x y\n5\n", false, "5\n"},
        {"line_without_its_break_at_the_end", "10 n", false, ""},
    };
    for (const case_t& c : cases) {
        source s = string_source(c.input.data(), c.input.size());
        if (c.read_char)
            read_into<char>(s, "%c");
        else
            read_into<std::int16_t>(s, "%d");
        discard_line(s);
        EXPECT_EQ(rest(s), c.pending_after_discard) << c.name;
        discard_line(s);  // a second discard has nothing left to drop
        EXPECT_EQ(rest(s), c.pending_after_discard) << c.name;
    }
}

TEST(discard, nothing_pending_at_the_start)
{
    source s = string_source("5\n", 2);
    discard_line(s);
    EXPECT_EQ(rest(s), "5\n");
}

// A source that hands out its text a few bytes at a time, as a pipe or a
// terminal may.
struct trickle {
    std::string text;
    std::size_t step;
    std::size_t given = 0;
    source s{nullptr, nullptr, refill};

    static bool refill(source& from)
    {
        trickle& t = *reinterpret_cast<trickle*>(reinterpret_cast<char*>(&from) - offsetof(trickle, s));
        if (t.given == t.text.size()) return false;
        const std::size_t size = std::min(t.step, t.text.size() - t.given);
        from.next = reinterpret_cast<const unsigned char*>(t.text.data()) + t.given;
        from.end = from.next + size;
        t.given += size;
        return true;
    }
};

TEST(discard, works_across_refills)
{
    trickle t{"12 and some more words\n34\n", 3};
    EXPECT_EQ(read_into<std::int16_t>(t.s, "%d"), 1);
    discard_line(t.s);
    std::int16_t value = 0;
    void* const targets[] = {&value};
    EXPECT_EQ(scan_from(t.s, scan_format<std::int16_t>("%d").parsed, targets), 1);
    EXPECT_EQ(value, 34);
}

TEST(scan_float, numbers_split_across_refills)
{
    trickle t{"  -123456.789e-3 7\n", 2};
    float value = 0;
    void* const targets[] = {&value};
    EXPECT_EQ(scan_from(t.s, scan_format<float>("%f").parsed, targets), 1);
    EXPECT_EQ(value, -123.456789f);
}

TEST(scan_int, a_number_read_whole_matches_it_read_byte_by_byte)
{
    // With a long tail the pending window holds the blanks, the number and
    // the byte after it at once, and digits are read eight at a time; a
    // source that hands out one byte at a time must see the same. No blank,
    // one or two before it, each sign, digits with and without a zero first,
    // every digit count up to twelve, every byte value after the digits.
    const std::string tail = "0123456789 tail";
    for (const char* blanks : {"", " ", "\n\t"}) {
        for (const char* sign : {"", "-", "+"}) {
            for (const std::string digits : {"987654321098", "012345678901"}) {
                for (std::size_t count = 0; count <= digits.size(); ++count) {
                    for (int after = 0; after < 256; ++after) {
                        std::string text = blanks;
                        text.append(sign).append(digits, 0, count).append(1, static_cast<char>(after)).append(tail);
                        source whole = string_source(text.data(), text.size());
                        trickle bytes{text, 1};
                        std::uint32_t from_whole = 7, from_bytes = 7;
                        void* const whole_target[] = {&from_whole};
                        void* const bytes_target[] = {&from_bytes};
                        const scan_format<std::uint32_t> fmt("%lu");
                        ASSERT_EQ(scan_from(whole, fmt.parsed, whole_target),
                                  scan_from(bytes.s, fmt.parsed, bytes_target))
                            << text;
                        ASSERT_EQ(from_whole, from_bytes) << text;
                        ASSERT_EQ(rest(whole), rest(bytes.s) + bytes.text.substr(bytes.given)) << text;
                        ASSERT_EQ(whole.line_open, bytes.s.line_open) << text;
                    }
                }
            }
        }
    }
}

TEST(scan_int, numbers_read_in_a_row_match_them_read_byte_by_byte)
{
    // Each read of a number also reads the one after it, if it can, for the
    // next read to take: a row of numbers, signs, blanks and line breaks,
    // ending on a number too long to read ahead and on a letter.
    const std::string text = "12 -3\n+45\t6789012 7\n\n-0 +32768 4294967295 123456789 8 x 9\n";
    source whole = string_source(text.data(), text.size());
    trickle bytes{text, 1};
    const scan_format<std::uint32_t> fmt("%lu");
    for (int read = 0;; ++read) {
        std::uint32_t from_whole = 7, from_bytes = 7;
        void* const whole_target[] = {&from_whole};
        void* const bytes_target[] = {&from_bytes};
        const int stored = scan_from(whole, fmt.parsed, whole_target);
        ASSERT_EQ(stored, scan_from(bytes.s, fmt.parsed, bytes_target)) << "read " << read;
        ASSERT_EQ(from_whole, from_bytes) << "read " << read;
        ASSERT_EQ(rest(whole), rest(bytes.s) + bytes.text.substr(bytes.given)) << "read " << read;
        if (stored != 1) break;
    }
    EXPECT_EQ(rest(whole), "x 9\n");
}

// A source that hands out its second part in the same buffer as its first,
// as the console puts each read at the start of its one buffer.
unsigned char reused[16];
bool second_part(source& s)
{
    if (s.end == reused + 3) return false;
    std::memcpy(reused, "x9\n", 3);
    s.next = reused;
    s.end = reused + 3;
    return true;
}

TEST(scan_int, a_number_read_ahead_is_forgotten_when_new_bytes_take_its_place)
{
    std::memcpy(reused, "1 2345678 words", 15);
    source s{reused, reused + 15, second_part};
    std::int16_t number = 0;
    char letter = 0;
    void* const number_target[] = {&number};
    void* const letter_target[] = {&letter};
    ASSERT_EQ(scan_from(s, scan_format<std::int16_t>("%d").parsed, number_target), 1);
    EXPECT_EQ(number, 1);
    // The first part is taken byte by byte, and the second comes in its
    // place: after its x, where 2345678 was read ahead, stands 9.
    while (letter != 'x') ASSERT_EQ(scan_from(s, scan_format<char>("%c").parsed, letter_target), 1);
    ASSERT_EQ(scan_from(s, scan_format<std::int16_t>("%d").parsed, number_target), 1);
    EXPECT_EQ(number, 9);
}

}  // namespace
}  // namespace console::detail
