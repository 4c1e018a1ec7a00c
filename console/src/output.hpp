// Standard output: a buffer that fills by memcpy and is sent in blocks, at
// once after each text on a terminal, before any read that has to wait, and
// at exit. put, put_byte and end_text, which the inline print walker calls,
// are declared with it in <console/detail/walk.hpp>.
#pragma once

#include <console/detail/walk.hpp>

namespace console::detail {

// Sends everything written so far.
void flush_output();

}  // namespace console::detail
