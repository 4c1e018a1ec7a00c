// The line that tells, on a terminal, how far a class's check has gone:
// "37 di 275 programmi — Rossi Mario, boxkind", kept up to date on standard
// error and cleared at the end. Nothing is written when standard error is
// not a terminal.
#pragma once

#include <atomic>
#include <cstddef>
#include <ostream>
#include <string>

namespace check {

class progress_line {
public:
    // `columns`: the terminal's width, 0 when unknown; `out`: nullptr to write nothing.
    progress_line(std::ostream* out, std::size_t total, std::size_t columns);
    ~progress_line() { clear(); }
    progress_line(const progress_line&) = delete;
    progress_line& operator=(const progress_line&) = delete;

    // Tells that one more program was checked; several threads may call it at once.
    void checked(const std::string& student, const std::string& exercise);

    // Clears the line, for what is written next.
    void clear();

private:
    void write(const std::string& line);

    std::ostream* out_;
    std::size_t total_;
    std::size_t columns_;
    std::size_t done_ = 0;
    std::size_t shown_ = 0;  // the width of the line on screen
    // The MinGW build's C++ library has no std::mutex: the line is written
    // under a flag, which a thread waits for only while another writes.
    std::atomic_flag busy_ = ATOMIC_FLAG_INIT;
};

}  // namespace check
