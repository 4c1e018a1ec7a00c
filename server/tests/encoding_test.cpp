// Which precompressed copy a request's Accept-Encoding takes.
#include "encoding.hpp"

#include <gtest/gtest.h>

namespace {

// Brotli wins over gzip when the header allows both and the file has both copies; otherwise the
// plain file is sent.
TEST(choose_coding, takes_brotli_then_gzip_where_the_header_allows_and_the_file_has_them)
{
    using sito::coding;
    struct coding_case {
        const char* header;
        bool brotli, gzip;
        // The copy the file has (brotli, gzip) and the coding expected for the header.
        coding expected;
    };
    // A q of zero in any spelling refuses a coding, while any nonzero q allows it; names match
    // whole and in any case, with spaces around them ignored; "*" stands for every coding the
    // header does not name.
    for (const coding_case& c : std::vector<coding_case>{
             {"gzip, deflate, br", true, true, coding::brotli},  // Chromium's
             {"gzip, deflate, br", false, true, coding::gzip},
             {"gzip, deflate, br", false, false, coding::identity},
             {"gzip, deflate", true, true, coding::gzip},
             {"", true, true, coding::identity},
             {"identity", true, true, coding::identity},
             {"br;q=0, gzip", true, true, coding::gzip},
             {"br; q=0.000, gzip;q=0.0", true, true, coding::identity},
             {"br;q=0.001", true, true, coding::brotli},
             {"BR, GZIP", true, true, coding::brotli},
             {" gzip ;q=1", true, true, coding::gzip},
             {"*", true, true, coding::brotli},
             {"*;q=0", true, true, coding::identity},
             {"br;q=0, *", true, true, coding::gzip},
             {"xbr, gzipx", true, true, coding::identity},
         })
        EXPECT_EQ(sito::choose_coding(c.header, c.brotli, c.gzip), c.expected) << c.header;
}

}  // namespace
