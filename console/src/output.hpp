// Standard output: a buffer that fills by memcpy and is sent in blocks, at
// once after each text on a terminal, before any read that has to wait, and
// at exit.
#pragma once

#include <cstddef>

namespace console::detail {

void put(const char* data, std::size_t size);
void put_byte(unsigned char byte);

// Ends one text: on a terminal it shows now; elsewhere it may wait in the buffer.
void end_text();

// Sends everything written so far.
void flush_output();

}  // namespace console::detail
