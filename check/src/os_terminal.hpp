// The terminal that standard error shows on, for the line that tells how
// far a class's check has gone. Each platform answers in a file of its own:
// posix/terminal.cpp, windows/terminal.cpp.
#pragma once

#include <cstddef>

namespace check::os {

// Whether standard error is a terminal (a console on Windows).
bool errors_are_terminal();

// How many columns standard error's terminal shows; 0 when it cannot tell.
std::size_t error_columns();

}  // namespace check::os
