// Comparing what a program wrote with what the exercise writes: byte for
// byte, but for the two allowances a student's C program needs (accented
// letters and the euro sign in UTF-8, and CR LF line breaks), and telling in
// one Italian sentence where the first difference is.
#pragma once

#include <cstddef>
#include <string>

namespace check {

struct allowances {
    bool utf8 = false;  // accented letters and the euro sign came as UTF-8
    bool crlf = false;  // line breaks came as CR LF
};

struct comparison {
    bool same = false;
    allowances used;       // what had to be allowed for the texts to agree
    std::string received;  // what the program wrote, in the exercise's bytes where allowed
    std::size_t at = 0;    // where the first difference is, in both texts
    std::string verdict;   // one line in Italian; empty when the texts agree
};

// Compares `received` with the `expected` bytes (Windows-1252, LF); with
// `strict`, allows nothing.
comparison compare(const std::string& expected, const std::string& received, bool strict);

// Returns the text in the exercise's bytes (Windows-1252 letters, LF line
// breaks), noting in `used` each allowance that was needed.
std::string as_exercise_bytes(const std::string& text, allowances& used);

// Returns the bytes as UTF-8 text for the screen, with what the eye cannot
// see made visible: a blank at the end of a line as "·", a tab as "→", a CR
// as "␍", a line break as "↵", any other control byte as \xHH.
std::string visible(const std::string& bytes);

}  // namespace check
