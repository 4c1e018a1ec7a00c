// Reading a C source as tokens, by hand: a compiler's lexer would need the
// program to be right C (a student's may not compile) and the system's
// headers, and none keeps the blanks and comments, which are evidence here.
#include "c_tokens.hpp"
#include "compare.hpp"

#include <algorithm>
#include <array>

namespace check {

namespace {

// Besides C's keywords, the list holds preprocessor directives and C++ words, so these come out as
// keyword tokens rather than names.
constexpr std::array<std::string_view, 62> keywords = {
    "auto",   "break",    "case",     "char",     "const",  "continue", "default",  "do",      "double",
    "else",   "enum",     "extern",   "float",    "for",    "goto",     "if",       "inline",  "int",
    "long",   "register", "restrict", "return",   "short",  "signed",   "sizeof",   "static",  "struct",
    "switch", "typedef",  "union",    "unsigned", "void",   "volatile", "while",    "bool",    "true",
    "false",  "include",  "define",   "ifdef",    "ifndef", "endif",    "pragma",   "using",   "namespace",
    "class",  "public",   "private",  "new",      "delete", "template", "typename", "nullptr", "this",
    "std",    "string",   "elif",     "undef",    "_Bool",  "wchar_t",  "operator", "catch",
};

// The C library's names and the console's, which every student writes alike.
constexpr std::array<std::string_view, 52> library_names = {
    "main",     "printf",  "scanf",  "puts",   "gets",   "fgets",  "putchar", "getchar", "getch", "getche",  "_getch",
    "kbhit",    "clrscr",  "fflush", "stdin",  "stdout", "stderr", "system",  "NULL",    "EOF",   "sqrt",    "pow",
    "abs",      "fabs",    "rand",   "srand",  "time",   "exit",   "round",   "floor",   "ceil",  "sprintf", "fprintf",
    "fscanf",   "malloc",  "free",   "strlen", "strcmp", "strcpy", "sleep",   "Sleep",   "cout",  "cin",     "endl",
    "printf_s", "scanf_s", "M_PI",   "argc",   "argv",   "fabsf",  "sqrtf",   "labs",
};

// Operators of two or three characters, longest first.
constexpr std::array<std::string_view, 24> operators = {
    "<<=", ">>=", "...", "->", "++", "--", "<<", ">>", "<=", ">=", "==", "!=",
    "&&",  "||",  "+=",  "-=", "*=", "/=", "%=", "&=", "|=", "^=", "::", "##",
};

// Line breaks and carriage returns are left out because step handles them apart: a newline ends a
// line and a carriage return is dropped.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\f' || c == '\v'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool starts_name(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool in_name(char c) { return starts_name(c) || is_digit(c); }

// A linear search; the lists are a few dozen entries long.
template <std::size_t n> bool listed(const std::array<std::string_view, n>& list, std::string_view word)
{
    return std::find(list.begin(), list.end(), word) != list.end();
}

// Makes runs of blanks one blank and drops those at both ends.
std::string squeezed(std::string_view text)
{
    // For example " a \t b \n" becomes "a b": a blank is added only after a non-blank, and a final
    // one is removed.
    std::string out;
    for (char c : text) {
        const bool blank = is_blank(c) || c == '\n' || c == '\r';
        if (blank && (out.empty() || out.back() == ' ')) continue;
        out += blank ? ' ' : c;
    }
    if (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

class reader {
public:
    explicit reader(std::string_view source) : in_(source) {}

    // The source is consumed step by step. The last end_line marks the final token when the source
    // does not end in a newline, and the raw lines are split afterwards.
    c_source read()
    {
        while (at_ < in_.size()) step();
        end_line();
        split_lines();
        return std::move(out_);
    }

private:
    // The tests run in order, so a comment is recognized before "/" is taken as punctuation, and a
    // '<' after #include is read as a header before it is read as an operator.
    void step()
    {
        const char c = in_[at_];
        if (c == '\n') {
            end_line();
            ++line_;
            ++at_;
        } else if (c == '\r' || is_blank(c)) {
            // A carriage return adds no blank, so a CRLF source records the same blanks as an LF
            // one.
            if (c != '\r') blanks_ += c;
            ++at_;
        } else if (in_.substr(at_, 2) == "//") {
            // The comment stops before its newline, which the next step then reads as the line's
            // end; with no newline it runs to the source's end.
            comment(in_.find('\n', at_), 2);
        } else if (in_.substr(at_, 2) == "/*") {
            const std::size_t end = in_.find("*/", at_ + 2);
            // An unclosed block comment runs to the end of the source.
            comment(end == std::string_view::npos ? end : end + 2, 2);
        } else if (c == '"') {
            quoted('"', token_kind::text);
        } else if (c == '\'') {
            // A character literal counts as a number, being an integer value in C.
            quoted('\'', token_kind::number);
        } else if (c == '<' && after_include()) {
            const std::size_t end = in_.find_first_of(">\n", at_);
            // With no '>' on the line, only the '<' becomes the header token, and reading resumes
            // right after it.
            const std::size_t stop = end == std::string_view::npos || in_[end] == '\n' ? at_ + 1 : end + 1;
            push(token_kind::header, in_.substr(at_, stop - at_), stop);
        } else if (starts_name(c)) {
            std::size_t end = at_;
            while (end < in_.size() && in_name(in_[end])) ++end;
            const std::string_view word = in_.substr(at_, end - at_);
            const token_kind kind = listed(keywords, word)        ? token_kind::keyword
                                    : listed(library_names, word) ? token_kind::library
                                                                  : token_kind::name;
            push(kind, word, end);
        } else if (is_digit(c) || (c == '.' && at_ + 1 < in_.size() && is_digit(in_[at_ + 1]))) {
            // A number as the preprocessor reads one: digits, letters, points and signed exponents.
            std::size_t end = at_ + 1;
            // So "1e-5" and "0x1F" are one token each, while in "1-2" the '-' follows a digit, not
            // an exponent letter, and ends the number.
            while (end < in_.size() &&
                   (in_name(in_[end]) || in_[end] == '.' ||
                    ((in_[end] == '+' || in_[end] == '-') && (in_[end - 1] == 'e' || in_[end - 1] == 'E'))))
                ++end;
            push(token_kind::number, in_.substr(at_, end - at_), end);
        } else {
            std::size_t length = 1;
            // Since longer operators come first, "<<=" is taken whole rather than as "<<" then
            // "=".
            for (std::string_view op : operators)
                if (in_.substr(at_, op.size()) == op) {
                    length = op.size();
                    break;
                }
            push(token_kind::punctuation, in_.substr(at_, length), at_ + length);
        }
    }

    // A comment from here to `end` (npos: the end of the source), its
    // opening `open` characters long; its line breaks count as lines.
    void comment(std::size_t end, std::size_t open)
    {
        if (end == std::string_view::npos) end = in_.size();
        std::string_view text = in_.substr(at_ + open, end - at_ - open);
        if (text.ends_with("*/")) text.remove_suffix(2);
        out_.comments.push_back({squeezed(text), line_});
        // The comment's own newlines advance the line count, so tokens after a multi-line comment
        // keep their true line numbers.
        line_ += static_cast<std::size_t>(std::count(in_.begin() + static_cast<std::ptrdiff_t>(at_),
                                                     in_.begin() + static_cast<std::ptrdiff_t>(end), '\n'));
        at_ = end;
        blanks_ += ' ';
    }

    // A literal in `quote`s; it ends at its line's end when it is not closed.
    void quoted(char quote, token_kind kind)
    {
        std::size_t end = at_ + 1;
        while (end < in_.size() && in_[end] != quote && in_[end] != '\n') end += in_[end] == '\\' ? 2u : 1u;
        end = std::min(end, in_.size());
        // An unclosed literal has no closing quote to take; it ends at the newline or at the
        // source's end.
        const std::size_t close = end < in_.size() && in_[end] == quote ? end + 1 : end;
        const std::string_view whole = in_.substr(at_, close - at_);
        // A string keeps only what lies between its quotes, with its escapes still written out; a
        // character literal keeps its quotes.
        push(kind, kind == token_kind::text ? in_.substr(at_ + 1, end - at_ - 1) : whole, close);
    }

    bool after_include() const
    {
        const std::size_t n = out_.tokens.size();
        // The '<' must follow "#" and "include" as the last two tokens, with include on the
        // current line.
        return n >= 2 && out_.tokens[n - 1].text == "include" && out_.tokens[n - 2].text == "#" &&
               out_.tokens[n - 1].line == line_;
    }

    void push(token_kind kind, std::string_view text, std::size_t end)
    {
        // The first token of a line stores no blanks before it, so indentation is dropped and only
        // the blanks between tokens are kept.
        const bool first_on_line = out_.tokens.empty() || out_.tokens.back().line != line_;
        out_.tokens.push_back({kind, std::string(text), line_, first_on_line ? "" : blanks_});
        blanks_.clear();
        at_ = end;
    }

    void end_line()
    {
        // Only a token on the line just ended is marked, so an empty or comment-only line marks
        // nothing. Blanks after that last token set trailing_blanks.
        if (!out_.tokens.empty() && out_.tokens.back().line == line_) {
            out_.tokens.back().ends_line = true;
            out_.tokens.back().trailing_blanks = !blanks_.empty();
        }
        blanks_.clear();
    }

    void split_lines()
    {
        std::size_t start = 0;
        // The test is <=, so a source ending in a newline yields a last empty line, and an empty
        // source yields one empty line.
        while (start <= in_.size()) {
            std::size_t end = in_.find('\n', start);
            if (end == std::string_view::npos) end = in_.size();
            std::string_view line = in_.substr(start, end - start);
            if (line.ends_with('\r')) line.remove_suffix(1);
            out_.lines.emplace_back(line);
            start = end + 1;
        }
    }

    // in_ is a view, so the source must outlive the reader; read_c_source uses the reader at once.
    std::string_view in_;
    std::size_t at_ = 0;
    std::size_t line_ = 1;
    // Holds the blanks seen since the last token; they go to the next token on the same line and
    // are cleared at each line end.
    std::string blanks_;
    c_source out_;
};

int hex_value(char c)
{
    if (is_digit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The length of the UTF-8 sequence at `at`; 0 when none is there.
std::size_t utf8_length(std::string_view text, std::size_t at)
{
    // Lead bytes 0xC0, 0xC1 and 0xF5 and above start no sequence, and each following byte must be
    // of the form 10xxxxxx. A sequence cut short by the end of the text also gives 0.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char first = byte(at);
    const std::size_t length = first < 0x80                    ? 1
                               : first >= 0xC2 && first < 0xE0 ? 2
                               : first >= 0xE0 && first < 0xF0 ? 3
                               : first >= 0xF0 && first < 0xF5 ? 4
                                                               : 0;
    if (length == 0 || at + length > text.size()) return 0;
    for (std::size_t i = at + 1; i < at + length; ++i)
        if ((byte(i) & 0xC0) != 0x80) return 0;
    return length;
}

}  // namespace

c_source read_c_source(std::string_view source) { return reader(source).read(); }

std::string source_in_utf8(std::string_view source)
{
    // The scan stops at the first position where no sequence starts. A source valid throughout is
    // returned unchanged; any other goes whole through as_utf8.
    bool utf8 = true;
    for (std::size_t i = 0; utf8 && i < source.size();) {
        const std::size_t length = utf8_length(source, i);
        utf8 = length != 0;
        i += length;
    }
    return utf8 ? std::string(source) : as_utf8(std::string(source));
}

// For example, the literal text Inserisci %d numeri\n gives {"inserisci", "numeri"}: letters are
// lowered, blanks and the escape are dropped, and the conversion splits the pieces.
std::vector<std::string> text_skeleton(std::string_view literal)
{
    std::vector<std::string> pieces(1);
    const auto keep = [&](unsigned char c) {
        if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
        // Anything but an ASCII letter or digit is dropped, including blanks, punctuation and
        // non-ASCII bytes.
        if ((c >= 'a' && c <= 'z') || is_digit(static_cast<char>(c))) pieces.back() += static_cast<char>(c);
    };
    for (std::size_t i = 0; i < literal.size(); ++i) {
        const char c = literal[i];
        if (c == '\\' && i + 1 < literal.size()) {
            // An escape stands for one character, never a letter to keep but
            // for the rare \a or \b, which no dialogue holds.
            ++i;
            // \x swallows every hex digit after it, and an octal escape takes at most three
            // digits; any other escape is just the letter after the backslash.
            if (literal[i] == 'x')
                while (i + 1 < literal.size() && hex_value(literal[i + 1]) >= 0) ++i;
            else if (literal[i] >= '0' && literal[i] <= '7')
                for (int digits = 1;
                     digits < 3 && i + 1 < literal.size() && literal[i + 1] >= '0' && literal[i + 1] <= '7'; ++digits)
                    ++i;
        } else if (c == '%' && i + 1 < literal.size()) {
            // A conversion: flags, width, precision and length, then its letter.
            std::size_t end = i + 1;
            while (end < literal.size() &&
                   std::string_view("-+ #0123456789.*hlLqjzt").find(literal[end]) != std::string_view::npos)
                ++end;
            // i lands on the conversion's letter, which the loop's ++i then skips; for "%%" it
            // lands on the second '%'.
            i = end;
            // A conversion at the start, or right after another, adds no empty piece.
            if (!pieces.back().empty()) pieces.emplace_back();
        } else {
            keep(static_cast<unsigned char>(c));
        }
    }
    // This drops the last piece when the literal ends with a conversion, and the only piece when
    // nothing was kept.
    std::erase_if(pieces, [](const std::string& p) { return p.empty(); });
    return pieces;
}

}  // namespace check
