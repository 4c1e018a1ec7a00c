// The write format walker: literal bytes, "%d", "%lu" and "%f".
#include "decimal.hpp"
#include "output.hpp"

#include <console/console.hpp>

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

void print(const format& f, const print_arg* args)
{
    for (std::size_t i = 0; i < f.count; ++i) {
        const piece& p = f.pieces[i];
        switch (p.kind) {
        case piece_kind::text: put(f.literal + p.begin, p.length); break;
        case piece_kind::byte: put_byte(p.byte); break;
        case piece_kind::int16: {
            const std::int32_t value = (args++)->integer;
            put_decimal(value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value), value < 0);
            break;
        }
        case piece_kind::uint32: put_decimal((args++)->unsigned_integer, false); break;
        case piece_kind::real: {
            char fixed[fixed6_capacity];
            put(fixed, format_fixed6((args++)->real, fixed));
            break;
        }
        default: break;
        }
    }
    end_text();
}

}  // namespace console::detail
