// Programs too alike to be chance (check/core/similarity.hpp), on the
// fixture class of fixtures/copies/stockorder: twenty right programs written
// apart, as students write this exercise, and nicola.c, matteo.c with its
// names renamed and its blanks changed. Also the reading of a C source
// (c_tokens.hpp) that the comparison rests on.
#include <check/core/c_tokens.hpp>
#include <check/core/similarity.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

using namespace check;
namespace fs = std::filesystem;

// Binary mode keeps CR LF endings and non-UTF-8 bytes exactly as submitted, so the tokenizer and
// the encoding tests see a student's own bytes.
std::string read(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    // The two stream iterators copy everything from the start of the file to its end; a file that
    // cannot be opened gives an empty string, not an error.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The fixture class, its students in alphabetical order, but for `left_out`.
std::vector<submitted_source> fixture_class(const std::string& left_out = "")
{
    std::vector<fs::path> files;
    // The stem, not the full file name, is compared with left_out, so callers pass a bare student
    // name such as "nicola"; a name that matches no file leaves the whole class in.
    for (const auto& file : fs::directory_iterator(fs::path(FIXTURE_SOURCES) / "copies/stockorder"))
        if (file.path().extension() == ".c" && file.path().stem() != left_out) files.push_back(file.path());
    // directory_iterator gives no fixed order, so sorting makes the student order, and so which
    // student is first in a pair, the same on every system.
    std::sort(files.begin(), files.end());
    std::vector<submitted_source> sources;
    // The file's stem becomes the student's name, so matteo.c is reported as "matteo".
    for (const fs::path& file : files) sources.push_back({file.stem().string(), read(file)});
    return sources;
}

TEST(similar, the_renamed_copy_is_the_one_pair_with_its_unusual_lines_side_by_side)
{
    const std::vector<submitted_source> sources = fixture_class();
    // Twenty independent programs plus nicola.c; if the count changes, the folder has changed and
    // the assertions below no longer prove what they claim.
    ASSERT_EQ(sources.size(), 21u);
    const std::vector<similar_pair> pairs = similar_programs("stockorder", sources);
    // One pair only: none of the twenty independent programs may be paired with another, or with
    // either of the two copies.
    ASSERT_EQ(pairs.size(), 1u);
    const similar_pair& p = pairs[0];
    // matteo comes before nicola because the sources are sorted by name.
    EXPECT_EQ(p.first + " " + p.second, "matteo nicola");
    EXPECT_EQ(p.exercise, "stockorder");
    // The flag that decides the order, which no other student has.
    const auto shown = [&](const std::string& first, const std::string& second) {
        return std::any_of(p.lines.begin(), p.lines.end(),
                           [&](const line_pair& l) { return l.first_text == first && l.second_text == second; });
    };
    // The two sides differ in names and blanks, so lines are matched regardless of renaming and
    // spacing, but each side is shown as its student wrote it.
    EXPECT_TRUE(shown("if (evaso == 1) {", "if(ok==1){"));
    EXPECT_TRUE(shown("evaso = 0;", "ok=0;"));
    // Every student writes the exercise's own texts: they are no evidence.
    EXPECT_FALSE(
        shown("printf(\"Tutti gli ordini sono stati evasi.\");", "printf(\"Tutti gli ordini sono stati evasi.\");"));
    // The comment survives renaming, so it is the evidence reported, shown without its comment
    // markers.
    EXPECT_EQ(p.comments, std::vector<std::string>{"controllo se la merce basta per l'ordine"});
    EXPECT_TRUE(p.texts.empty());
    // nicola.c renamed every name and changed the blanks, so no shared names or spacing habits are
    // left to report.
    EXPECT_TRUE(p.names.empty());
    EXPECT_TRUE(p.spacing.empty());
}

TEST(similar, a_class_where_nobody_copied_gives_nothing)
{
    // With only the twenty independent programs, nothing is flagged: no false alarms.
    EXPECT_TRUE(similar_programs("stockorder", fixture_class("nicola")).empty());
}

// A copy that keeps the names, a text of its own and the odd blanks.
TEST(similar, a_copy_as_it_was_names_its_comments_texts_names_and_blanks)
{
    // Unusual habits on purpose: blanks before ';' and ',' and inside brackets, a prompt worded in
    // its own way, and a comment.
    const std::string odd = "#include <stdio.h>\n"
                            "int main()\n"
                            "{\n"
                            "    int giacenza , prelievo ;\n"
                            "    printf( \"Quante unita' ci sono in magazzino? \" ) ;\n"
                            "    scanf( \"%d\" , &giacenza ) ;\n"
                            "    printf(\"Inserire la quantità di pezzi richisti \\n\");\n"
                            "    scanf( \"%d\" , &prelievo ) ;\n"
                            "    /* il prelievo si fa solo se basta la giacenza */\n"
                            "    while ( prelievo > giacenza ) {\n"
                            "        printf( \"Non è possibile evadere l'ordine \" ) ;\n"
                            "        return 0 ;\n"
                            "    }\n"
                            "    giacenza -= prelievo ;\n"
                            "    printf( \"Nel magazzino sono rimasti %d pezzi \\n\" , giacenza ) ;\n"
                            "    return 0 ;\n"
                            "}\n";
    std::vector<submitted_source> sources = fixture_class("nicola");
    sources.push_back({"zeta", odd});
    // Two identical copies are added after the sorted class; because zeta sorts before zoe, the
    // pair reads "zeta zoe".
    sources.push_back({"zoe", odd});
    const std::vector<similar_pair> pairs = similar_programs("stockorder", sources);
    ASSERT_EQ(pairs.size(), 1u);
    EXPECT_EQ(pairs[0].first + " " + pairs[0].second, "zeta zoe");
    EXPECT_EQ(pairs[0].comments, std::vector<std::string>{"il prelievo si fa solo se basta la giacenza"});
    // Only this prompt counts as evidence; the test expects the program's other printf texts to be
    // passed over, as texts the rest of the class also writes.
    EXPECT_EQ(pairs[0].texts, std::vector<std::string>{"Quante unita' ci sono in magazzino? "});
    EXPECT_EQ(pairs[0].names, (std::vector<std::string>{"giacenza", "prelievo"}));
    EXPECT_EQ(pairs[0].spacing,
              (std::vector<spacing_habit>{spacing_habit::blank_before_semicolon, spacing_habit::blank_before_comma,
                                          spacing_habit::blank_inside_brackets}));
}

TEST(similar, too_few_programs_tell_nothing)
{
    std::vector<submitted_source> sources = fixture_class();
    std::erase_if(sources, [](const submitted_source& s) { return s.student != "matteo" && s.student != "nicola"; });
    // Even a real copy goes unreported between just two programs: the rest of the class is needed
    // to tell which lines are unusual.
    EXPECT_TRUE(similar_programs("stockorder", sources).empty());
}

TEST(c_source, keeps_comments_and_blanks_apart_from_the_tokens)
{
    // The input puts a header, a block comment over two lines, a line comment, an escaped quote
    // and a CR LF ending into three lines of code.
    const c_source s = read_c_source("#include<stdio.h>\n"
                                     "/* two\n   lines */ int  a ;// note \n"
                                     "printf(\"x\\\"y\");\r\n");
    std::vector<std::string> tokens;
    // Each token is written as "line:text", so a single vector comparison checks both its position
    // and its spelling.
    for (const c_token& t : s.tokens) tokens.push_back(std::to_string(t.line) + ":" + t.text);
    EXPECT_EQ(tokens, (std::vector<std::string>{"1:#", "1:include", "1:<stdio.h>", "3:int", "3:a", "3:;", "4:printf",
                                                "4:(", "4:x\\\"y", "4:)", "4:;"}));
    // blanks_before keeps the exact whitespace before a token: the two spaces between int and a.
    EXPECT_EQ(s.tokens[4].blanks_before, "  ");
    EXPECT_EQ(s.tokens[5].blanks_before, " ");
    EXPECT_EQ(s.tokens[2].kind, token_kind::header);
    EXPECT_EQ(s.tokens[4].kind, token_kind::name);
    EXPECT_EQ(s.tokens[6].kind, token_kind::library);
    ASSERT_EQ(s.comments.size(), 2u);
    // Comment markers are dropped and inner whitespace collapses, so "two\n   lines" becomes "two
    // lines", and " note " is trimmed.
    EXPECT_EQ(s.comments[0].text, "two lines");
    EXPECT_EQ(s.comments[1].text, "note");
    EXPECT_EQ(s.lines[3], "printf(\"x\\\"y\");");
}

TEST(c_source, a_texts_skeleton_is_its_words_between_conversions)
{
    // Words are lowercased and joined, a %d conversion splits the text into pieces, and the \n
    // escape gives nothing.
    EXPECT_EQ(text_skeleton("Nel magazzino sono rimasti %d pezzi \\n"),
              (std::vector<std::string>{"nelmagazzinosonorimasti", "pezzi"}));
    // \xE0 stops at the blank: the letters after it are the text's.
    EXPECT_EQ(text_skeleton("qantit\\xE0 di %5.2f%%"), std::vector<std::string>{"qantitdi"});
    // A text made only of a conversion and an escape has no words, so its skeleton is empty.
    EXPECT_TRUE(text_skeleton("%d\\n").empty());
}

TEST(c_source, windows_1252_is_read_as_utf8)
{
    EXPECT_EQ(source_in_utf8("perch\xE8 \x80"), "perchè €");
    // Text that is already UTF-8 passes through unchanged, so converting it twice does no harm.
    EXPECT_EQ(source_in_utf8("perchè"), "perchè");
}

}  // namespace
