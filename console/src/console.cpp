// The services that programs call and that are not conversions: reading by a
// format, discarding pending input, and the end-of-run facility.
#include "output.hpp"
#include "pending.hpp"
#include "scan.hpp"

#include <console/console.hpp>

namespace console {

int detail::scan(const format& f, void* const* destinations)
{
    return scan_from(console_input(), f, destinations);
}

void fflush(standard_input_t) { detail::discard_line(detail::console_input()); }

void system(pause_command) { detail::flush_output(); }

}  // namespace console
