// The pseudo-random source: a 32-bit linear congruential generator whose
// draws are bits 16 to 30 of the state, and the clock that seeds it.
#include "os.hpp"

#include <console/console.hpp>

namespace console {
namespace {
std::uint32_t state = 1;
}

std::int16_t rand()
{
    state = state * 22695477u + 1u;
    return static_cast<std::int16_t>((state >> 16) & 0x7FFF);
}

void srand(std::uint16_t seed) { state = seed; }

std::uint32_t time() { return detail::os::seconds_since_epoch(); }

}  // namespace console
