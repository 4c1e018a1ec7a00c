// The services that programs call and that are not conversions: discarding
// pending input and the end-of-run facility.
#include "output.hpp"
#include "pending.hpp"

#include <console/console.hpp>

namespace console {

void fflush(standard_input_t) { detail::discard_line(detail::console_input()); }

void system(pause_command) { detail::flush_output(); }

}  // namespace console
