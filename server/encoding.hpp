// Which precompressed copy of a file a request takes, from its
// Accept-Encoding header.
#pragma once

#include <string_view>

namespace sito {

enum class coding { identity, brotli, gzip };

// Brotli where the request takes it and the file has a .br copy, else gzip
// likewise, else the file itself. A coding is taken when the header names
// it, or names "*" without naming it, with a weight (q) above 0.
coding choose_coding(std::string_view accept_encoding, bool brotli, bool gzip);

}  // namespace sito
