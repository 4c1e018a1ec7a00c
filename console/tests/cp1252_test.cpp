// Windows-1252 to UTF-8 and back, as a UTF-8 terminal needs them.
#include "cp1252.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace console::detail {
namespace {

std::string to_utf8(const std::string& text)
{
    std::string out(3 * text.size(), '\0');
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    out.resize(cp1252_to_utf8(in, text.size(), reinterpret_cast<unsigned char*>(out.data())));
    return out;
}

std::string from_utf8(const std::string& text, utf8_decoder& decoder)
{
    std::string out(text.size() + 1, '\0');
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    out.resize(decoder.decode(in, text.size(), reinterpret_cast<unsigned char*>(out.data())));
    return out;
}

std::string from_utf8(const std::string& text)
{
    utf8_decoder decoder;
    return from_utf8(text, decoder);
}

TEST(cp1252, every_defined_byte_round_trips)
{
    for (int byte = 0; byte < 256; ++byte) {
        if (byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D) continue;
        const std::string one(1, static_cast<char>(byte));
        EXPECT_EQ(from_utf8(to_utf8(one)), one) << "byte " << byte;
    }
}

TEST(cp1252, letters_of_the_dialogues_become_utf8)
{
    EXPECT_EQ(to_utf8("\xE8"), "\xC3\xA8");      // è
    EXPECT_EQ(to_utf8("\xE9"), "\xC3\xA9");      // é
    EXPECT_EQ(to_utf8("\xE0"), "\xC3\xA0");      // à
    EXPECT_EQ(to_utf8("\x80"), "\xE2\x82\xAC");  // €
    EXPECT_EQ(to_utf8("\x81"), "\xEF\xBF\xBD");  // undefined: the replacement character
}

TEST(cp1252, broken_or_foreign_utf8_becomes_question_marks)
{
    const struct {
        const char* utf8;
        const char* expected;
    } cases[] = {
        {"\xC3", ""},               // a letter still to come
        {"\xC3x", "?x"},            // a lead byte with no continuation
        {"\xA8", "?"},              // a continuation with no lead
        {"\xC0\xAF", "??"},         // an overlong form
        {"\xE0\x80\xAF", "?"},      // an overlong three-byte form
        {"\xED\xA0\x80", "?"},      // a surrogate
        {"\xF0\x9F\x98\x80", "?"},  // a letter Windows-1252 lacks
        {"\xC5\x8B", "?"},          // another one
        {"\xFF", "?"},
        {"\xE2\x82\xAC 5", "\x80 5"},  // € typed before a number
    };
    for (const auto& c : cases) EXPECT_EQ(from_utf8(c.utf8), c.expected) << c.utf8;
}

TEST(cp1252, a_letter_split_between_reads_arrives_whole)
{
    utf8_decoder decoder;
    EXPECT_EQ(from_utf8("\xE2", decoder), "");
    EXPECT_EQ(from_utf8("\x82", decoder), "");
    EXPECT_EQ(from_utf8("\xAC\n", decoder), "\x80\n");
}

TEST(cp1252, a_letter_broken_off_by_a_later_read_writes_one_byte_more_than_that_read)
{
    // The '?' of the letter and the byte that broke it both go out with the
    // second read, so its output is one byte longer than its input.
    utf8_decoder decoder;
    EXPECT_EQ(from_utf8("\xE2\x82", decoder), "");
    const auto room = std::make_unique<unsigned char[]>(2);
    const unsigned char enter = '\n';
    ASSERT_EQ(decoder.decode(&enter, 1, room.get()), 2u);
    EXPECT_EQ(room[0], '?');
    EXPECT_EQ(room[1], '\n');
}

}  // namespace
}  // namespace console::detail
