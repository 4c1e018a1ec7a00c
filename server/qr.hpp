// An address as a QR code that a phone's camera reads off the screen.
#pragma once

#include <string>

namespace sito {

// The QR code of `text` (medium error correction, a quiet zone of four
// modules), as lines of block characters, two rows of modules to a line:
// a light module is drawn (█, ▀, ▄), a dark one left blank, so that it
// reads right in light on dark (os::print_code).
std::string qr_rows(const std::string& text);

}  // namespace sito
