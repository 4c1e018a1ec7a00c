// Exact conversions for the console's number reader and printer: decimal
// digits to the nearest float, and a double to "%.6f" text, on the stack only.
#include "decimal.hpp"

#include <bit>
#include <cassert>
#include <cstring>
#include <limits>

namespace console::detail {
namespace {

// A non-negative integer of up to `capacity` 32-bit limbs, least significant
// first. The largest value either conversion builds is 2^1024 (a double's
// integer part), so 40 limbs leave room to spare.
struct big_uint {
    static constexpr std::size_t capacity = 40;
    std::uint32_t limbs[capacity];
    std::size_t size = 0;  // limbs in use; the top one is never zero
};

// Sets x to value.
void assign(big_uint& x, std::uint64_t value)
{
    x.limbs[0] = static_cast<std::uint32_t>(value);
    x.limbs[1] = static_cast<std::uint32_t>(value >> 32);
    x.size = x.limbs[1] != 0 ? 2 : (x.limbs[0] != 0 ? 1 : 0);
}

// Sets x to x * factor + addend.
void multiply_add(big_uint& x, std::uint32_t factor, std::uint32_t addend)
{
    std::uint64_t carry = addend;
    for (std::size_t i = 0; i < x.size; ++i) {
        const std::uint64_t product = std::uint64_t{x.limbs[i]} * factor + carry;
        x.limbs[i] = static_cast<std::uint32_t>(product);
        carry = product >> 32;
    }
    if (carry != 0) {
        assert(x.size < big_uint::capacity);
        x.limbs[x.size++] = static_cast<std::uint32_t>(carry);
    }
}

// Sets x to x * 5^power, thirteen factors of five at a time.
void multiply_pow5(big_uint& x, std::uint32_t power)
{
    constexpr std::uint32_t five_to_13 = 1220703125;
    for (; power >= 13; power -= 13) {
        multiply_add(x, five_to_13, 0);
    }
    std::uint32_t rest = 1;
    for (; power > 0; --power) {
        rest *= 5;
    }
    multiply_add(x, rest, 0);
}

// Sets x to x * 2^bits.
void shift_left(big_uint& x, std::uint32_t bits)
{
    if (x.size == 0) {
        return;
    }
    const std::size_t words = bits / 32;
    const std::uint32_t rest = bits % 32;
    const std::uint32_t top = rest == 0 ? 0 : x.limbs[x.size - 1] >> (32 - rest);
    assert(x.size + words + (top != 0 ? 1 : 0) <= big_uint::capacity);
    // Walks down so that every limb is read before it is overwritten.
    for (std::size_t i = x.size; i-- > 0;) {
        const std::uint32_t from_below = (rest != 0 && i > 0) ? x.limbs[i - 1] >> (32 - rest) : 0;
        x.limbs[i + words] = (x.limbs[i] << rest) | from_below;
    }
    for (std::size_t i = 0; i < words; ++i) {
        x.limbs[i] = 0;
    }
    x.size += words;
    if (top != 0) {
        x.limbs[x.size++] = top;
    }
}

// Returns -1, 0 or 1 as a is less than, equal to or greater than b.
int compare(const big_uint& a, const big_uint& b)
{
    if (a.size != b.size) {
        return a.size < b.size ? -1 : 1;
    }
    for (std::size_t i = a.size; i-- > 0;) {
        if (a.limbs[i] != b.limbs[i]) {
            return a.limbs[i] < b.limbs[i] ? -1 : 1;
        }
    }
    return 0;
}

// Divides x by divisor in place and returns the remainder.
std::uint32_t divide_small(big_uint& x, std::uint32_t divisor)
{
    std::uint64_t remainder = 0;
    for (std::size_t i = x.size; i-- > 0;) {
        const std::uint64_t current = (remainder << 32) | x.limbs[i];
        x.limbs[i] = static_cast<std::uint32_t>(current / divisor);
        remainder = current % divisor;
    }
    while (x.size > 0 && x.limbs[x.size - 1] == 0) {
        --x.size;
    }
    return static_cast<std::uint32_t>(remainder);
}

// ---------------------------------------------------------------------------
// Decimal to float

constexpr std::uint32_t infinity_ordinal = 0x7F800000;
constexpr std::uint64_t two_to_53 = std::uint64_t{1} << 53;

// Every power of ten a double holds exactly.
constexpr double exact_pow10[] = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22,
};
constexpr int max_exact_pow10 = 22;

// The input prepared for exact comparisons: its value is
// scaled_digits / pow5_divisor * 2^exponent10, a little more when truncated.
struct scaled_input {
    big_uint scaled_digits;  // the digits times 5^exponent10 when that is positive
    big_uint pow5_divisor;   // 5^-exponent10 when that is positive, else 1
    std::int32_t exponent10 = 0;
    bool truncated = false;
};

// Returns the sign of input - midpoint, where the midpoint lies halfway
// between float ordinals `ordinal` and `ordinal + 1`; a truncated input equal
// to it counts as greater.
int compare_with_midpoint(const scaled_input& input, std::uint32_t ordinal)
{
    // Ordinal u is m * 2^e with e = -149 for subnormals, so the midpoint
    // above it is (2m + 1) * 2^(e - 1). Ordinal 0x7F7FFFFF gives 2^128 - 2^103.
    const std::uint32_t biased = ordinal >> 23;
    const std::uint32_t mantissa = biased == 0 ? ordinal : (ordinal & 0x7FFFFFu) | 0x800000u;
    const std::int32_t binary_exponent = biased == 0 ? -149 : static_cast<std::int32_t>(biased) - 150;

    big_uint left = input.scaled_digits;
    big_uint right = input.pow5_divisor;
    multiply_add(right, 2 * mantissa + 1, 0);
    const std::int32_t shift = input.exponent10 - (binary_exponent - 1);
    if (shift >= 0) {
        shift_left(left, static_cast<std::uint32_t>(shift));
    } else {
        shift_left(right, static_cast<std::uint32_t>(-shift));
    }
    const int order = compare(left, right);
    return order == 0 && input.truncated ? 1 : order;
}

// Returns the ordinal of the float nearest to the input, starting from a
// candidate that is at most a few ordinals away; ties go to the even ordinal.
std::uint32_t settle(const scaled_input& input, std::uint32_t ordinal)
{
    for (;;) {
        if (ordinal < infinity_ordinal) {
            const int above = compare_with_midpoint(input, ordinal);
            if (above > 0 || (above == 0 && (ordinal & 1u) != 0)) {
                ++ordinal;
                continue;
            }
        }
        if (ordinal > 0) {
            const int below = compare_with_midpoint(input, ordinal - 1);
            if (below < 0 || (below == 0 && (ordinal & 1u) != 0)) {
                --ordinal;
                continue;
            }
        }
        return ordinal;
    }
}

// Returns x * 10^power, rounded a few times over: only good as a first guess.
double scale_by_pow10(double x, std::int32_t power)
{
    for (; power > max_exact_pow10; power -= max_exact_pow10) {
        x *= exact_pow10[max_exact_pow10];
    }
    for (; power < -max_exact_pow10; power += max_exact_pow10) {
        x /= exact_pow10[max_exact_pow10];
    }
    return power >= 0 ? x * exact_pow10[power] : x / exact_pow10[-power];
}

// Returns the leading min(count, 19) digits as an integer.
std::uint64_t leading_digits(const std::uint8_t* digits, std::int32_t count)
{
    std::uint64_t value = 0;
    for (std::int32_t i = 0; i < count && i < 19; ++i) {
        value = value * 10 + digits[i];
    }
    return value;
}

// Returns whether d sits exactly halfway between two adjacent normal floats,
// where rounding it to float may differ from rounding the decimal it came from.
bool is_float_midpoint(double d)
{
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(d);
    constexpr std::uint64_t below_float_precision = (std::uint64_t{1} << 29) - 1;
    return (bits & below_float_precision) == (std::uint64_t{1} << 28);
}

// Stores the float nearest to digits * 10^exponent10 in result and returns
// true when one double operation settles it, false when the slow path must.
bool try_fast_path(std::uint64_t digits, std::int32_t exponent10, float& result)
{
    if (digits >= two_to_53 || exponent10 < -max_exact_pow10 || exponent10 > max_exact_pow10) {
        return false;
    }
    // Both operands are exact, so d is the correctly rounded double; it stays
    // well inside the normal float range.
    const double d = exponent10 >= 0 ? static_cast<double>(digits) * exact_pow10[exponent10]
                                     : static_cast<double>(digits) / exact_pow10[-exponent10];
    if (is_float_midpoint(d)) {
        return false;
    }
    result = static_cast<float>(d);
    return true;
}

// Returns the float ordinal of the magnitude of digits * 10^exponent10, with
// exponent10 already known to give a value between 10^-46 and 10^39.
std::uint32_t slow_path(const std::uint8_t* digits, std::int32_t count, std::int32_t exponent10, bool truncated)
{
    scaled_input input;
    input.exponent10 = exponent10;
    input.truncated = truncated;
    // The digits go in nine at a time.
    for (std::int32_t i = 0; i < count;) {
        std::uint32_t chunk = 0;
        std::uint32_t factor = 1;
        for (std::int32_t j = 0; j < 9 && i < count; ++j, ++i) {
            chunk = chunk * 10 + digits[i];
            factor *= 10;
        }
        multiply_add(input.scaled_digits, factor, chunk);
    }
    assign(input.pow5_divisor, 1);
    if (exponent10 >= 0) {
        multiply_pow5(input.scaled_digits, static_cast<std::uint32_t>(exponent10));
    } else {
        multiply_pow5(input.pow5_divisor, static_cast<std::uint32_t>(-exponent10));
    }

    const std::int32_t leading = count < 19 ? count : 19;
    const double guess =
        scale_by_pow10(static_cast<double>(leading_digits(digits, count)), exponent10 + count - leading);
    return settle(input, std::bit_cast<std::uint32_t>(static_cast<float>(guess)));
}

// ---------------------------------------------------------------------------
// Double to fixed text

constexpr char digit_pairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                               "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                               "8081828384858687888990919293949596979899";

}  // namespace

char* digits_before(std::uint64_t value, char* end)
{
    while (value >= 100) {
        const std::size_t pair = static_cast<std::size_t>(value % 100) * 2;
        value /= 100;
        *--end = digit_pairs[pair + 1];
        *--end = digit_pairs[pair];
    }
    if (value >= 10) {
        const std::size_t pair = static_cast<std::size_t>(value) * 2;
        *--end = digit_pairs[pair + 1];
        *--end = digit_pairs[pair];
    } else {
        *--end = static_cast<char>('0' + value);
    }
    return end;
}

namespace {

// Writes value in decimal without leading zeros and returns the length.
std::size_t write_u64(std::uint64_t value, char* out)
{
    char buffer[20];
    const char* first = digits_before(value, buffer + sizeof buffer);
    const auto length = static_cast<std::size_t>(buffer + sizeof buffer - first);
    std::memcpy(out, first, length);
    return length;
}

// Writes value, below 10^(2 * pairs), as exactly 2 * pairs digits with leading zeros.
void write_padded(std::uint32_t value, std::size_t pairs, char* out)
{
    for (std::size_t i = pairs; i-- > 0;) {
        const std::size_t pair = static_cast<std::size_t>(value % 100) * 2;
        value /= 100;
        out[2 * i] = digit_pairs[pair];
        out[2 * i + 1] = digit_pairs[pair + 1];
    }
}

// Writes millionths as "integer.ffffff" and returns the length.
std::size_t write_millionths(unsigned __int128 millionths, char* out)
{
    std::uint64_t integer = 0;
    std::uint32_t fraction = 0;
    // Keeps the common case in 64-bit arithmetic; the integer part always fits
    // because millionths stays below 2^73.
    if ((millionths >> 64) == 0) {
        const auto narrow = static_cast<std::uint64_t>(millionths);
        integer = narrow / 1000000;
        fraction = static_cast<std::uint32_t>(narrow % 1000000);
    } else {
        integer = static_cast<std::uint64_t>(millionths / 1000000);
        fraction = static_cast<std::uint32_t>(millionths % 1000000);
    }
    std::size_t length = write_u64(integer, out);
    out[length++] = '.';
    write_padded(fraction, 3, out + length);
    return length + 6;
}

// Writes mantissa * 2^exponent in decimal and returns the length.
std::size_t write_big_integer(std::uint64_t mantissa, std::uint32_t exponent, char* out)
{
    big_uint value;
    assign(value, mantissa);
    shift_left(value, exponent);

    // Peels off nine digits at a time, least significant first.
    constexpr std::uint32_t billion = 1000000000;
    std::uint32_t chunks[36];
    std::size_t chunk_count = 0;
    while (value.size > 0) {
        chunks[chunk_count++] = divide_small(value, billion);
    }
    std::size_t length = write_u64(chunks[--chunk_count], out);
    while (chunk_count > 0) {
        const std::uint32_t chunk = chunks[--chunk_count];
        out[length] = static_cast<char>('0' + chunk / 100000000);
        write_padded(chunk % 100000000, 4, out + length + 1);
        length += 9;
    }
    return length;
}

// Returns round(mantissa * 10^6 / 2^shift) with ties to even, for shift >= 1.
unsigned __int128 millionths_of(std::uint64_t mantissa, std::uint32_t shift)
{
    // mantissa * 10^6 is below 2^73, so from shift 75 on the result is below
    // a quarter and rounds to zero.
    if (shift >= 75) {
        return 0;
    }
    const unsigned __int128 scaled = static_cast<unsigned __int128>(mantissa) * 1000000u;
    unsigned __int128 quotient = scaled >> shift;
    const unsigned __int128 remainder = scaled - (quotient << shift);
    const unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
    if (remainder > half || (remainder == half && (quotient & 1) != 0)) {
        ++quotient;
    }
    return quotient;
}

}  // namespace

float to_float(const decimal& number)
{
    const float zero = number.negative ? -0.0f : 0.0f;
    constexpr float positive_infinity = std::numeric_limits<float>::infinity();
    const float infinity = number.negative ? -positive_infinity : positive_infinity;

    std::int32_t count = number.count < 0 ? 0 : number.count;
    count = count > decimal::max_digits ? decimal::max_digits : count;
    const std::uint8_t* digits = number.digits;
    while (count > 0 && digits[0] == 0) {
        ++digits;
        --count;
    }
    if (count == 0) {
        return zero;
    }

    // The value lies in [10^(count + exponent - 1), 10^(count + exponent)),
    // which settles the far ends without arithmetic: 10^39 is past the last
    // float and 10^-46 is below 2^-150, half the smallest subnormal.
    if (number.exponent > 38) {
        return infinity;
    }
    if (number.exponent < -200) {
        return zero;
    }
    const auto exponent10 = static_cast<std::int32_t>(number.exponent);
    const std::int32_t magnitude = count + exponent10;
    if (magnitude > 39) {
        return infinity;
    }
    if (magnitude <= -46) {
        return zero;
    }

    if (!number.truncated && count <= 19) {
        float fast = 0.0f;
        if (try_fast_path(leading_digits(digits, count), exponent10, fast)) {
            return number.negative ? -fast : fast;
        }
    }
    const std::uint32_t ordinal = slow_path(digits, count, exponent10, number.truncated);
    const std::uint32_t sign = number.negative ? 0x80000000u : 0;
    return std::bit_cast<float>(ordinal | sign);
}

std::size_t format_fixed6(double value, char* out)
{
    const auto bits = std::bit_cast<std::uint64_t>(value);
    std::size_t length = 0;
    if ((bits >> 63) != 0) {
        out[length++] = '-';
    }
    const auto biased = static_cast<std::uint32_t>((bits >> 52) & 0x7FF);
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    if (biased == 0x7FF) {
        std::memcpy(out + length, fraction == 0 ? "inf" : "nan", 3);
        return length + 3;
    }

    // The magnitude is exactly mantissa * 2^exponent.
    const std::uint64_t mantissa = biased == 0 ? fraction : fraction | (std::uint64_t{1} << 52);
    const std::int32_t exponent = biased == 0 ? -1074 : static_cast<std::int32_t>(biased) - 1075;
    if (exponent < 0) {
        const unsigned __int128 millionths = millionths_of(mantissa, static_cast<std::uint32_t>(-exponent));
        return length + write_millionths(millionths, out + length);
    }
    // An integer: below 2^64 it is printed directly, above through the big path.
    if (exponent <= 11) {
        length += write_u64(mantissa << exponent, out + length);
    } else {
        length += write_big_integer(mantissa, static_cast<std::uint32_t>(exponent), out + length);
    }
    std::memcpy(out + length, ".000000", 7);
    return length + 7;
}

}  // namespace console::detail
