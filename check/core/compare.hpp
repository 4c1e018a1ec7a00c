// Comparing what a program wrote with what the exercise writes: byte for
// byte, but for the allowances a student's C program needs, and finding the
// first difference as a kind and a place, which verdicts.cpp words.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace check {

// What may differ and still count as the same.
enum class tolerance {
    strict,    // nothing
    normal,    // accented letters and € in UTF-8 or CP850, CR LF line breaks, a screen cleared
               // before the first words, a pause at the end
    tolerant,  // also blanks at line ends, the final line break, and the exercise's own spellings
};

// What had to be allowed for the texts to agree.
struct allowances {
    bool utf8 = false;              // accented letters and € came as UTF-8
    bool cp850 = false;             // accented letters came in the Windows console's code page 850
    bool crlf = false;              // line breaks came as CR LF
    bool cleared = false;           // the screen was cleared before the first words
    bool pause = false;             // a pause at the end wrote `pause_text`
    bool trailing_blanks = false;   // blanks at line ends differed
    bool final_line_break = false;  // the final line break was missing or extra
    bool spellings = false;         // the exercise's own misspellings were corrected
    std::string pause_text;

    bool any() const
    {
        return utf8 || cp850 || crlf || cleared || pause || trailing_blanks || final_line_break || spellings;
    }
    void add(const allowances& other);
};

enum class difference_kind {
    none,
    missing_blank_at_end,  // a blank the line ends with is missing
    extra_blank_at_end,    // a blank after the line's end
    missing_final_break,   // the last line break is missing
    extra_final_break,     // a line break after the last text
    stopped_early,         // the program wrote nothing more: `wanted` is missing
    wrote_more,            // the program went on after the last text: `written`
    line_goes_on,          // the line should end, the program wrote `written`
    line_ends_early,       // the line ended too soon: `wanted` is missing
    tab,                   // a tab where `wanted` was
    number,                // the number `written` for `wanted`
    word,                  // the word `written` for `wanted`
    character,             // the character `written` for `wanted`
    clears_screen,         // the screen cleared (`written`) where the exercise writes `wanted`
};

// The first difference: where, and what was written against what was wanted.
struct difference {
    difference_kind kind = difference_kind::none;
    std::size_t at = 0;      // byte offset, in both texts
    std::size_t line = 1;    // counting from 1, in the exercise's text
    std::size_t column = 1;  // counting from 1
    std::string written;
    std::string wanted;
};

struct comparison {
    bool same = false;
    allowances used;
    std::string received;      // what the program wrote, in the exercise's bytes where allowed
    difference first;          // the first difference, when not the same
    bool strict_only = false;  // under strict, the usual allowances would have made them agree
    allowances would;          // which ones
};

// Where a program's text starts: at its first words, which a screen cleared
// first may precede, or later in its dialogue.
enum class text_start { first_words, later };

// Compares `received` with the `expected` bytes (Windows-1252, LF). Lone
// bytes from 0x80 on are read as Windows-1252, or as the Windows console's
// code page 850 where that agrees with the exercise further.
comparison compare(const std::string& expected, const std::string& received, tolerance how,
                   text_start from = text_start::first_words);

// How a byte from 0x80 on that is no part of a UTF-8 letter is read.
enum class single_bytes { windows_1252, cp850 };

// Returns the text in the exercise's bytes (Windows-1252 letters, LF line
// breaks, no clearing of the screen before its first words), noting in
// `used` each allowance that was needed (exercise_bytes.cpp).
std::string as_exercise_bytes(const std::string& text, allowances& used, text_start from,
                              single_bytes bytes = single_bytes::windows_1252);

// Returns the length of the bytes at `at` that clear a screen (what `clear`,
// `tput clear` and `cls` write, several in a row); 0 when there are none.
std::size_t clear_screen_at(const std::string& text, std::size_t at);

// Returns Windows-1252 bytes (the exercise's, a source saved so) as UTF-8;
// a byte that Windows-1252 leaves undefined becomes U+FFFD.
std::string as_utf8(const std::string& bytes);

// Returns the lines of the text, each with its line break (the last may
// have none).
std::vector<std::string> lines_of(const std::string& text);

// Returns how many characters a UTF-8 text shows, for the printers' columns.
std::size_t width(const std::string& utf8);

// Returns the bytes as UTF-8 text for the screen, with what the eye cannot
// see made visible: a blank at the end of a line as "·", a tab as "→", a CR
// as "␍", a line break as "↵", any other control byte as \xHH.
std::string visible(const std::string& bytes);

}  // namespace check
