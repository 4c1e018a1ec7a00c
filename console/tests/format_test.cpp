// Formats taken apart at compile time: their pieces and the Windows-1252
// bytes of their letters. A format that does not match its arguments does
// not build at all, so only the good ones can be tested here.
#include <console/console.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace console::detail {
namespace {

// Returns the bytes that the format's text pieces stand for, with a '%'
// marking each conversion.
std::string bytes_of(const format& f)
{
    std::string text;
    for (std::size_t i = 0; i < f.count; ++i) {
        const piece& p = f.pieces[i];
        if (p.kind == piece_kind::text)
            text.append(f.literal + p.begin, p.length);
        else if (p.kind == piece_kind::byte)
            text += static_cast<char>(p.byte);
        else
            text += '%';
    }
    return text;
}

TEST(format, letters_become_windows_1252_bytes)
{
    EXPECT_EQ(bytes_of(print_format<std::uint32_t>("Il prezzo dell'appartamento è di %lu €").parsed),
              "Il prezzo dell'appartamento \xE8 di % \x80");
    EXPECT_EQ(bytes_of(print_format<>("é esatto?? s/n \n").parsed), "\xE9 esatto?? s/n \n");
    EXPECT_EQ(bytes_of(print_format<>("C'è 1 ordine à “”").parsed), "C'\xE8 1 ordine \xE0 \x93\x94");
}

TEST(format, conversions_take_their_types)
{
    const format f = print_format<std::int16_t, std::uint8_t, std::uint32_t, float, double>("%d %d %lu %f %f").parsed;
    EXPECT_EQ(f.count, 9);
    EXPECT_EQ(f.pieces[0].kind, piece_kind::int16);
    EXPECT_EQ(f.pieces[4].kind, piece_kind::uint32);
    EXPECT_EQ(f.pieces[8].kind, piece_kind::real);
}

TEST(format, a_run_of_blanks_in_a_read_format_is_one_skip)
{
    const format f = scan_format<float, float>("%f \t %f").parsed;
    ASSERT_EQ(f.count, 3);
    EXPECT_EQ(f.pieces[1].kind, piece_kind::blanks);
}

}  // namespace
}  // namespace console::detail
