// Standard error's terminal on POSIX systems: isatty(2), and its size from
// the TIOCGWINSZ ioctl.
#include "os_terminal.hpp"

#include <sys/ioctl.h>
#include <unistd.h>

namespace check::os {

bool errors_are_terminal() { return isatty(STDERR_FILENO) == 1; }

std::size_t error_columns()
{
    winsize size{};
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0) return 0;
    return size.ws_col;
}

}  // namespace check::os
