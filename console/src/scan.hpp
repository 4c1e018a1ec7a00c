// Reading by a format from any source: the console's input or, in tests, a
// string.
#pragma once

#include "pending.hpp"

#include <console/detail/format.hpp>

namespace console::detail {

// Reads by the format from `in` into the destinations; returns how many were
// stored, or -1 when the input ended before the first was. It runs the same
// walker as scanf.
int scan_from(source& in, const format& f, void* const* destinations);

}  // namespace console::detail
