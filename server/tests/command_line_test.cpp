// quaderno-sito's options, and its usage errors in Italian.
#include "command_line.hpp"

#include <gtest/gtest.h>

namespace {

// One call reads every option, and an empty list of words gives the defaults; the words hold only
// the arguments, with no program name before them.
TEST(command_line, reads_every_option)
{
    sito::command_line line;
    std::string error;
    ASSERT_TRUE(sito::parse_command_line(
        {"--rete", "--porta", "8080", "--sito", "C:\\quaderno\\sito", "--senza-browser", "--verbose"}, line, error));
    EXPECT_TRUE(line.network);
    EXPECT_EQ(line.port, 8080);
    EXPECT_EQ(line.folder, "C:\\quaderno\\sito");
    EXPECT_FALSE(line.browser);
    EXPECT_TRUE(line.verbose);

    sito::command_line usual;
    ASSERT_TRUE(sito::parse_command_line({}, usual, error));
    EXPECT_FALSE(usual.network);
    // With no --porta the port is -1, a value outside the 0 to 65535 that --porta accepts.
    EXPECT_EQ(usual.port, -1);
    EXPECT_TRUE(usual.browser);
}

TEST(command_line, says_what_is_wrong)
{
    // The usage line follows errors about an unknown option, a stray argument or a missing value,
    // but not errors about a bad port number.
    const std::string usage =
        "\nuso: quaderno-sito [--rete] [--porta N] [--sito CARTELLA] [--senza-browser] [--verbose]";
    struct error_case {
        std::vector<std::string> words;
        std::string error;
    };
    // An empty value after --sito counts as missing; a port must be all digits and in range, so a
    // sign or a trailing letter is refused.
    for (const error_case& c : std::vector<error_case>{
             {{"--network"}, "opzione sconosciuta: --network" + usage},
             {{"sito"}, "argomento inatteso: sito" + usage},
             {{"--porta"}, "--porta vuole un valore" + usage},
             {{"--sito", ""}, "--sito vuole un valore" + usage},
             {{"--porta", "ottanta"}, "--porta vuole un numero da 0 a 65535, non ottanta"},
             {{"--porta", "65536"}, "--porta vuole un numero da 0 a 65535, non 65536"},
             {{"--porta", "-1"}, "--porta vuole un numero da 0 a 65535, non -1"},
             {{"--porta", "80x"}, "--porta vuole un numero da 0 a 65535, non 80x"},
         }) {
        sito::command_line line;
        std::string error;
        // The first word names the failing case.
        EXPECT_FALSE(sito::parse_command_line(c.words, line, error)) << c.words[0];
        EXPECT_EQ(error, c.error);
    }
}

}  // namespace
