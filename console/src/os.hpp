// The operating system, behind the few calls the console needs: reading and
// writing the standard streams, asking what they are, the clock, the
// program's path and the window around a terminal. Each platform implements
// it in a file of its own: os_posix.cpp, os_windows.cpp, and os_web.cpp for
// a WebAssembly host.
#pragma once

#include <cstddef>
#include <cstdint>

namespace console::detail::os {

// Reads up to `size` bytes of standard input, waiting for at least one;
// returns 0 at the end of input and on any failure.
std::size_t read_input(unsigned char* buffer, std::size_t size);

// Writes all bytes to standard output; returns false when the output has
// gone away (a closed pipe), after which nothing more can be written. Any
// other failure (a full disk, an I/O error) ends the program at once with
// status 1 and one line on standard error that names the program and the
// system's reason: "evenodd: write error: No space left on device". Nothing
// else runs then, of what runs at exit or of the window's wait.
bool write_output(const unsigned char* data, std::size_t size);

bool input_is_terminal();
bool output_is_terminal();

// Whether the user's locale (LC_ALL, else LC_CTYPE, else LANG) is UTF-8.
bool locale_is_utf8();

// Returns the calendar time in whole seconds since 1 January 1970.
std::uint32_t seconds_since_epoch();

// Writes the full path of the program file to out, which has `size` bytes,
// as the system names files (UTF-8 on Windows); returns its length, 0 when it
// cannot be known or does not fit.
std::size_t program_path(char* out, std::size_t size);

// Sets the title of the terminal's window (standard output must be a terminal).
void set_window_title(const char* title, std::size_t size);

// Retitles the window (standard output must be a terminal) and waits until
// the user closes it: a key press, the end of input or the terminal going
// away; at once when standard input is no terminal. What was typed before
// the wait does not close it: the system's pending keys are dropped, and the
// runtime's pending input is never read. The terminal's modes are as before
// on every way out.
void wait_for_close(const char* title, std::size_t size);

}  // namespace console::detail::os
