// The progress line of a class's check (progress.hpp).
#include "progress.hpp"

#include <check/core/compare.hpp>
#include <check/core/verdicts.hpp>

namespace check {

namespace {

// The most of `text` that takes fewer than `columns` columns (a line as
// wide as the terminal would wrap, and a carriage return would then come
// back to the wrong row); all of it when the width is unknown.
std::string fitted(const std::string& text, std::size_t columns)
{
    if (columns == 0 || width(text) < columns) return text;
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = 1;
        while (i + length < text.size() && (static_cast<unsigned char>(text[i + length]) & 0xC0) == 0x80) ++length;
        if (width(out + text.substr(i, length) + "…") >= columns) break;
        out += text.substr(i, length);
        i += length;
    }
    return out + "…";
}

}  // namespace

progress_line::progress_line(std::ostream* out, std::size_t total, std::size_t columns)
    : out_(out), total_(total), columns_(columns)
{
}

void progress_line::checked(const std::string& student, const std::string& exercise)
{
    if (out_ == nullptr) return;
    while (busy_.test_and_set(std::memory_order_acquire)) {}
    ++done_;
    write(fitted(verdicts::programs_checked(done_, total_, student, exercise), columns_));
    busy_.clear(std::memory_order_release);
}

void progress_line::clear()
{
    if (out_ == nullptr || shown_ == 0) return;
    write("");
}

// Writes `line` over the one shown, from the line's start, blanking what it
// does not cover; an empty line leaves the cursor at the start, for what
// comes next.
void progress_line::write(const std::string& line)
{
    const std::size_t wide = width(line);
    const std::string blanks(shown_ > wide ? shown_ - wide : 0, ' ');
    *out_ << "\r" << line << blanks << std::string(line.empty() ? "\r" : "") << std::flush;
    shown_ = wide;
}

}  // namespace check
