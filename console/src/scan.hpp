// The read format walker: blanks, "%d", "%lu", "%f" and "%c" over pending input.
#pragma once

#include "pending.hpp"

#include <console/detail/format.hpp>

namespace console::detail {

// Reads by the format from `in` into the destinations; returns how many were
// stored, or -1 when the input ended before the first was.
int scan_from(source& in, const format& f, void* const* destinations);

}  // namespace console::detail
