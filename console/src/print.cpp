// The write conversions: "%d", "%lu" and "%f" into the output buffer. The
// walker that calls them is inline, in <console/detail/walk.hpp>.
#include "decimal.hpp"
#include "output.hpp"

#include <cstdint>

namespace console::detail {
namespace {

// Writes the decimal digits of a value, with a minus sign when `negative`.
void put_decimal(std::uint32_t magnitude, bool negative)
{
    char digits[11];
    char* first = digits + sizeof digits;
    do {
        *--first = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (negative) *--first = '-';
    put(first, static_cast<std::size_t>(digits + sizeof digits - first));
}

}  // namespace

void put_int16(std::int32_t value)
{
    put_decimal(value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value), value < 0);
}

void put_uint32(std::uint32_t value) { put_decimal(value, false); }

void put_real(double value)
{
    char fixed[fixed6_capacity];
    put(fixed, format_fixed6(value, fixed));
}

}  // namespace console::detail
