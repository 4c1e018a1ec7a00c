// Tests for the exact decimal conversions: nearest-float reading of decimal
// digits and "%.6f" printing of doubles, checked against known values and the C library.
#include "decimal.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <string_view>

namespace console::detail {
namespace {

constexpr float inf = std::numeric_limits<float>::infinity();

// Reads "[-]digits[.digits][e[-]digits]" into a decimal the way the console's
// reader does: leading zeros skipped, at most max_digits kept, the rest
// folded into the exponent and the truncated bit.
decimal parse(std::string_view text)
{
    decimal number;
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        number.negative = text[i] == '-';
        ++i;
    }
    std::int64_t exponent = 0;
    bool after_point = false;
    for (; i < text.size() && text[i] != 'e' && text[i] != 'E'; ++i) {
        if (text[i] == '.') {
            after_point = true;
            continue;
        }
        const auto digit = static_cast<std::uint8_t>(text[i] - '0');
        if (number.count == 0 && digit == 0) {
            exponent -= after_point ? 1 : 0;
        } else if (number.count < decimal::max_digits) {
            number.digits[number.count++] = digit;
            exponent -= after_point ? 1 : 0;
        } else {
            number.truncated = number.truncated || digit != 0;
            exponent += after_point ? 0 : 1;
        }
    }
    if (i < text.size()) {
        ++i;
        const bool negative_exponent = i < text.size() && text[i] == '-';
        if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
            ++i;
        }
        std::int64_t written = 0;
        for (; i < text.size(); ++i) {
            written = written < 1'000'000'000'000 ? written * 10 + (text[i] - '0') : written;
        }
        exponent += negative_exponent ? -written : written;
    }
    number.exponent = exponent;
    return number;
}

std::uint32_t bits_of(float value) { return std::bit_cast<std::uint32_t>(value); }

// Compares floats bit for bit, so that -0 differs from +0, with readable output.
::testing::AssertionResult same_float(std::string_view text, float actual, float expected)
{
    if (bits_of(actual) == bits_of(expected)) {
        return ::testing::AssertionSuccess();
    }
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, ": got %a, want %a", static_cast<double>(actual),
                  static_cast<double>(expected));
    return ::testing::AssertionFailure() << std::string(text) << buffer;
}

struct float_case {
    const char* text;
    float expected;
};

// Each text is also fed to strtof, so a wrong expectation shows up as well as a wrong result.
void check_table(const float_case* cases, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i) {
        const float_case& c = cases[i];
        EXPECT_TRUE(same_float(c.text, to_float(parse(c.text)), c.expected));
        EXPECT_TRUE(same_float(c.text, std::strtof(c.text, nullptr), c.expected)) << "(strtof)";
    }
}

TEST(to_float, ordinary_values_and_rounding_near_one)
{
    static constexpr float_case cases[] = {
        {"0.1", 0x1.99999ap-4f},   {"123456.789", 0x1.e240cap+16f}, {"123456.7", 0x1.e240b4p+16f},
        {"1.00000005", 0x1p+0f},   {"1.0000001", 0x1.000002p+0f},   {"2.00000001", 0x1p+1f},
        {"16777217", 0x1p+24f},    {"16777218", 0x1.000002p+24f},   {"16777219", 0x1.000004p+24f},
        {"-0.1", -0x1.99999ap-4f}, {"0.000123e+4", 0x1.3ae148p+0f}, {"1e10", 1e10f},
    };
    check_table(cases, std::size(cases));
}

TEST(to_float, exact_ties_go_to_the_even_neighbour)
{
    static constexpr float_case cases[] = {
        // 1 + 2^-24: halfway from 1 (even) up to 1 + 2^-23.
        {"1.000000059604644775390625", 0x1p+0f},
        // 1 + 3 * 2^-24: halfway from 1 + 2^-23 (odd) up to 1 + 2^-22.
        {"1.000000178813934326171875", 0x1.000004p+0f},
        {"-1.000000178813934326171875", -0x1.000004p+0f},
    };
    check_table(cases, std::size(cases));
}

TEST(to_float, never_rounds_twice)
{
    static constexpr float_case cases[] = {
        // Just above 1 + 2^-24; the nearest double is the midpoint itself,
        // which then rounds to the even float 1.
        {"1.000000059604644775390625000001", 0x1.000002p+0f},
        {"1.000000178813934326171874999999", 0x1.000002p+0f},
        // Few digits and small exponents, yet the correctly rounded double
        // lands exactly on a float midpoint the decimal is not on.
        {"4622564240472786e17", 0x1.6ca7f2p+108f},
        {"1.314236581325531", 0x1.5071cep+0f},
        {"7.784899764828879e-7", 0x1.a1f2dap-21f},
    };
    check_table(cases, std::size(cases));
}

TEST(to_float, subnormals_and_underflow)
{
    static constexpr float_case cases[] = {
        {"1e-46", 0.0f},
        {"-1e-46", -0.0f},
        {"1e-45", 0x1p-149f},
        {"1.4e-45", 0x1p-149f},
        {"9.99e-46", 0x1p-149f},
        // 2^-150 exactly: halfway between 0 (even) and 2^-149.
        {"7.00649232162408535461864791644958065640130970938257885878534141944895541342930300743319094181060791015625e-"
         "46",
         0.0f},
        {"7.006492321624085354618647916449580656401309709382578858785341419448955413429303007433190941810607910156251e-"
         "46",
         0x1p-149f},
        {"7.006492321624085354618647916449580656401309709382578858785341419448955413429303007433190941810607910156249e-"
         "46",
         0.0f},
        // 3 * 2^-150 exactly: halfway between 2^-149 (odd) and 2^-148.
        {"2.101947696487225606385594374934874196920392912814773657635602425834686624028790902229957282543182373046875e-"
         "45",
         0x1p-148f},
        {"1.1754942e-38", 0x1.fffffcp-127f},
        // Halfway between the largest subnormal and the smallest normal.
        {"1."
         "1754942807573642917278829910357665133228589927589904276829631184250030649651730385585324256680905818939208984"
         "375e-38",
         0x1p-126f},
        {"1."
         "1754942807573642917278829910357665133228589927589904276829631184250030649651730385585324256680905818939208984"
         "374e-38",
         0x1.fffffcp-127f},
        {"1.1754943508222875079687365372222456778186655567720875215087517062784172594547271728515625e-38", 0x1p-126f},
    };
    check_table(cases, std::size(cases));
}

TEST(to_float, overflow_threshold)
{
    static constexpr float_case cases[] = {
        {"3.4028235e38", 0x1.fffffep+127f},
        {"3.4028236e38", inf},
        // 2^128 - 2^103 is halfway between FLT_MAX (odd mantissa) and 2^128.
        {"340282356779733661637539395458142568448", inf},
        {"340282356779733661637539395458142568447.999999", 0x1.fffffep+127f},
        {"-340282356779733661637539395458142568448", -inf},
        {"1e39", inf},
        {"0.00000000000000000000000000000000000000001e80", inf},
    };
    check_table(cases, std::size(cases));
}

TEST(to_float, zero_keeps_its_sign)
{
    static constexpr float_case cases[] = {
        {"0", 0.0f},
        {"-0", -0.0f},
        {"0.000e5", 0.0f},
        {"-0.0e-400", -0.0f},
    };
    check_table(cases, std::size(cases));
}

// Builds a decimal from a digit string and an exponent without going through text.
decimal make(std::string_view digits, std::int64_t exponent, bool truncated = false, bool negative = false)
{
    decimal number;
    for (char c : digits) {
        number.digits[number.count++] = static_cast<std::uint8_t>(c - '0');
    }
    number.exponent = exponent;
    number.truncated = truncated;
    number.negative = negative;
    return number;
}

TEST(to_float, extreme_exponents_finish_at_once)
{
    const std::string many_nines(decimal::max_digits, '9');
    constexpr std::int64_t max = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t min = std::numeric_limits<std::int64_t>::min();
    struct {
        decimal number;
        float expected;
    } const cases[] = {
        {make("1", max), inf},
        {make("1", max, false, true), -inf},
        {make("1", min), 0.0f},
        {make("1", min, true, true), -0.0f},
        {make(many_nines, max, true), inf},
        {make(many_nines, min, true), 0.0f},
        {make(many_nines, -166, true), 0.0f},
        {make(many_nines, -165, true), 0x1p-149f},
        {make(many_nines, -81), inf},
        {make("1", 38), 0x1.2ced32p+126f},
        {make("1", 39), inf},
        {make("", 0, false, true), -0.0f},
        {make("", max), 0.0f},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(same_float("extreme", to_float(c.number), c.expected))
            << c.number.count << " digits, exponent " << c.number.exponent;
    }
}

TEST(to_float, truncated_bit_breaks_a_tie_at_full_length)
{
    // Exact midpoints padded with zeros to all 120 kept digits: only the
    // truncated bit says whether the dropped tail lifts them off the tie.
    const auto padded = [](std::string digits) {
        digits.resize(decimal::max_digits, '0');
        return digits;
    };
    const std::string one_and_half_ulp = padded("1000000059604644775390625");
    const std::string half_subnormal = padded(
        "700649232162408535461864791644958065640130970938257885878534141944895541342930300743319094181060791015625");
    const std::string overflow_edge = padded("340282356779733661637539395458142568448");
    struct {
        decimal number;
        float expected;
    } const cases[] = {
        {make(one_and_half_ulp, -119), 0x1p+0f},
        {make(one_and_half_ulp, -119, true), 0x1.000002p+0f},
        {make(one_and_half_ulp, -119, true, true), -0x1.000002p+0f},
        {make(half_subnormal, -165), 0.0f},
        {make(half_subnormal, -165, true), 0x1p-149f},
        {make(overflow_edge, 38 - 119), inf},
        {make(overflow_edge, 38 - 119, true), inf},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(same_float(c.number.truncated ? "truncated" : "exact", to_float(c.number), c.expected))
            << "exponent " << c.number.exponent;
    }
}

// Returns a random decimal text: a sign, `length` digits with a point
// somewhere, and an exponent that puts the leading digit at a decade drawn
// from [low, high].
std::string random_decimal(std::mt19937& random, int length, int low, int high)
{
    std::string text;
    if (random() % 2 == 0) {
        text += '-';
    }
    std::uniform_int_distribution<int> digit(0, 9);
    const int point = std::uniform_int_distribution<int>(1, length)(random);
    text += static_cast<char>('1' + digit(random) % 9);
    for (int i = 1; i < length; ++i) {
        if (i == point) {
            text += '.';
        }
        text += static_cast<char>('0' + digit(random));
    }
    const int decade = std::uniform_int_distribution<int>(low, high)(random);
    text += 'e';
    text += std::to_string(decade - (point - 1));
    return text;
}

void expect_matches_strtof(const std::string& text)
{
    EXPECT_TRUE(same_float(text, to_float(parse(text)), std::strtof(text.c_str(), nullptr)));
}

TEST(to_float_sweep, short_random_decimals_match_strtof)
{
    std::mt19937 random(20240601);
    for (int i = 0; i < 200000; ++i) {
        const int length = std::uniform_int_distribution<int>(1, 20)(random);
        expect_matches_strtof(random_decimal(random, length, -48, 40));
        if (HasFailure()) {
            return;
        }
    }
}

TEST(to_float_sweep, long_random_decimals_match_strtof)
{
    std::mt19937 random(7);
    for (int i = 0; i < 20000; ++i) {
        const int length = std::uniform_int_distribution<int>(20, 800)(random);
        const bool wide = i % 8 == 0;
        expect_matches_strtof(random_decimal(random, length, wide ? -5000 : -48, wide ? 5000 : 40));
        if (HasFailure()) {
            return;
        }
    }
}

// Returns the exact decimal digits of the midpoint above a float ordinal,
// printed from the double that holds it exactly, as "d.ddd...e±x".
std::string midpoint_text(std::uint32_t ordinal)
{
    const double low = std::bit_cast<float>(ordinal);
    const double high = std::bit_cast<float>(ordinal + 1);
    const double midpoint = ordinal == 0x7F7FFFFF ? 0x1.fffffe8p+127 : (low + high) / 2;
    char buffer[200];
    std::snprintf(buffer, sizeof buffer, "%.130e", midpoint);
    std::string text = buffer;
    // Drops the zeros that pad the mantissa past its last significant digit.
    const std::size_t e = text.find('e');
    std::size_t end = e;
    while (text[end - 1] == '0') {
        --end;
    }
    return text.substr(0, end) + text.substr(e);
}

TEST(to_float_sweep, decimals_at_and_around_float_midpoints_match_strtof)
{
    // Exact midpoints, midpoints cut short, and midpoints with a far-away
    // non-zero digit appended (up to ~800 digits) probe every rounding decision.
    std::mt19937 random(99);
    for (int i = 0; i < 20000; ++i) {
        // Every eighth ordinal is a subnormal; the first two are the ends.
        const std::uint32_t range = i % 8 == 0 ? 0x800000u : 0x7F7FFFFFu;
        std::uint32_t ordinal = static_cast<std::uint32_t>(random() % range);
        ordinal = i == 0 ? 0x7F7FFFFFu : (i == 1 ? 0u : ordinal);
        const std::string midpoint = midpoint_text(ordinal);
        const std::size_t e = midpoint.find('e');
        const std::string mantissa = midpoint.substr(0, e);
        const std::string exponent = midpoint.substr(e);
        expect_matches_strtof(midpoint);
        const std::size_t cut = std::uniform_int_distribution<std::size_t>(3, mantissa.size())(random);
        expect_matches_strtof(mantissa.substr(0, cut) + exponent);
        std::string lifted = mantissa;
        lifted.resize(std::uniform_int_distribution<std::size_t>(mantissa.size(), 800)(random), '0');
        expect_matches_strtof(lifted + "1" + exponent);
        if (HasFailure()) {
            return;
        }
    }
}

std::string fixed6(double value)
{
    char out[fixed6_capacity];
    const std::size_t length = format_fixed6(value, out);
    return std::string(out, length);
}

std::string snprintf_fixed6(double value)
{
    char out[fixed6_capacity + 16];
    const int length = std::snprintf(out, sizeof out, "%.6f", value);
    return std::string(out, static_cast<std::size_t>(length));
}

TEST(format_fixed6, known_values)
{
    struct {
        double value;
        const char* expected;
    } const cases[] = {
        {0.0, "0.000000"},
        {-0.0, "-0.000000"},
        {-1e-9, "-0.000000"},
        {1.5, "1.500000"},
        {-2.25, "-2.250000"},
        // Exact ties on the seventh decimal go to the even sixth.
        {123456.7890625, "123456.789062"},
        {0.0078125, "0.007812"},
        {0.0234375, "0.023438"},
        {-0.0234375, "-0.023438"},
        {0.0000005, "0.000000"},  // just below the tie in binary
        {0.0000015, "0.000002"},  // just above it
        {0.9999995, "1.000000"},
        {0x1.0p-1074, "0.000000"},
        {-0x1.0p-1074, "-0.000000"},
        {4503599627370495.5, "4503599627370495.500000"},
        {98765432109876.5, "98765432109876.500000"},
        {18446744073709549568.0, "18446744073709549568.000000"},
        {18446744073709551616.0, "18446744073709551616.000000"},
        {1e22, "10000000000000000000000.000000"},
        {1e23, "99999999999999991611392.000000"},
        {DBL_MAX, "1797693134862315708145274237317043567980705675258449965989174768031572607800285387605895586327668781"
                  "7154045895351"
                  "4382464234321326889464182768467546703537516986049910576551282076245490090389328944075868508455133942"
                  "3045832369032"
                  "22948165808559332123348274797826204144723168738177180919299881250404026184124858368.000000"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
        {std::numeric_limits<double>::quiet_NaN(), "nan"},
        {-std::numeric_limits<double>::quiet_NaN(), "-nan"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fixed6(c.value), c.expected) << std::hexfloat << c.value;
    }
    char out[fixed6_capacity];
    EXPECT_EQ(format_fixed6(-DBL_MAX, out), 309u + 1 + 1 + 6);
}

// Runs `count` values from `draw` through both formatters.
template <typename Draw> void sweep_fixed6(int count, Draw draw)
{
    std::mt19937_64 random(12345);
    for (int i = 0; i < count; ++i) {
        const double value = draw(random);
        ASSERT_EQ(fixed6(value), snprintf_fixed6(value)) << std::hexfloat << value;
    }
}

TEST(format_fixed6_sweep, every_kind_of_double_matches_snprintf)
{
    sweep_fixed6(100000, [](std::mt19937_64& random) { return std::bit_cast<double>(random()); });
}

TEST(format_fixed6_sweep, ordinary_magnitudes_match_snprintf)
{
    sweep_fixed6(300000, [](std::mt19937_64& random) {
        const double unit = std::uniform_real_distribution<double>(-1.0, 1.0)(random);
        return unit * std::pow(10.0, static_cast<double>(random() % 21) - 8.0);
    });
}

TEST(format_fixed6_sweep, ties_on_the_seventh_decimal_match_snprintf)
{
    // Only odd multiples of 1/128 sit exactly halfway between two millionths.
    sweep_fixed6(100000, [](std::mt19937_64& random) {
        const auto odd = static_cast<double>((random() % (std::uint64_t{1} << 50)) | 1);
        return std::ldexp(odd, -7);
    });
}

TEST(format_fixed6_sweep, floats_widened_to_double_match_snprintf)
{
    sweep_fixed6(100000, [](std::mt19937_64& random) {
        const float value = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
        return static_cast<double>(value);
    });
}

}  // namespace
}  // namespace console::detail
