// A C (or C++) source read as tokens, as programs are compared: names,
// numbers, texts, keywords and punctuation, each with its line and whether
// blanks stood before it; comments kept apart. Bytes that are not ASCII are
// taken as they are, so a source in UTF-8 or in Windows-1252 reads alike.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace check {

enum class token_kind {
    keyword,      // a word of the language: int, if, return, include...
    library,      // a name every program shares: printf, scanf, main, stdin...
    name,         // a name the student chose
    number,       // 10, 0.5, 'a'
    text,         // a string literal: `text` is what stands between its quotes
    header,       // <stdio.h> or "mio.h" after #include
    punctuation,  // an operator or a bracket: <=, {, ;
};

struct c_token {
    token_kind kind;
    std::string text;
    std::size_t line;              // from 1
    std::string blanks_before;     // the blanks between it and the token before it on its line
    bool ends_line = false;        // the last token of its line
    bool trailing_blanks = false;  // its line ends in blanks after it
};

struct c_comment {
    std::string text;  // without its // or /* */, its blanks at both ends and runs of blanks made one
    std::size_t line;
};

struct c_source {
    std::vector<c_token> tokens;
    std::vector<c_comment> comments;
    std::vector<std::string> lines;  // the source's lines, without their line breaks
};

// Reads a source; never fails: what it cannot read as C is punctuation.
c_source read_c_source(std::string_view source);

// The source as UTF-8: as it is when it is UTF-8, else read as
// Windows-1252, as Dev-C++ and Notepad save it.
std::string source_in_utf8(std::string_view source);

// A text literal's own words: its escapes read (\n, \xE0, \340), its
// conversions (%d, %5.2f, %%) taken out as breaks, and only ASCII letters,
// lower-cased, and digits kept, in the pieces the breaks leave.
std::vector<std::string> text_skeleton(std::string_view literal);

}  // namespace check
