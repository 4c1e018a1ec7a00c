// The write conversions: "%d", "%lu" and "%f" into the output buffer. The
// walker that calls them is inline, in <console/detail/walk.hpp>.
#include "decimal.hpp"
#include "output.hpp"

#include <cstdint>

namespace console::detail {

void put_int16(std::int32_t value)
{
    char text[21];
    char* const end = text + sizeof text;
    const auto magnitude = value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
    char* first = digits_before(magnitude, end);
    if (value < 0) *--first = '-';
    put(first, static_cast<std::size_t>(end - first));
}

void put_uint32(std::uint32_t value)
{
    char text[20];
    char* const end = text + sizeof text;
    const char* first = digits_before(value, end);
    put(first, static_cast<std::size_t>(end - first));
}

void put_real(double value)
{
    char fixed[fixed6_capacity];
    put(fixed, format_fixed6(value, fixed));
}

}  // namespace console::detail
