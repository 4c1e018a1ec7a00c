// The program's pipes and terminal on POSIX systems:
//   pipe2, posix_openpt                        its input, output and errors
//   fcntl (O_NONBLOCK)                         the checker's ends never block
//   ppoll                                      waiting for them with a time limit
#include "internal.hpp"

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace check::os::detail {

void close_fd(int& fd)
{
    if (fd >= 0) close(fd);
    fd = -1;
}

void set_non_blocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

bool make_pipe(int ends[2])
{
#if defined(__linux__)
    return pipe2(ends, O_CLOEXEC) == 0;
#else
    // Elsewhere a program started by another thread between pipe and fcntl
    // could take the ends along.
    if (pipe(ends) != 0) return false;
    fcntl(ends[0], F_SETFD, FD_CLOEXEC);
    fcntl(ends[1], F_SETFD, FD_CLOEXEC);
    return true;
#endif
}

bool open_raw_terminal(int& master, int& slave)
{
    master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0) return false;
    char name[128];
    if (grantpt(master) != 0 || unlockpt(master) != 0 || ptsname_r(master, name, sizeof name) != 0) {
        close_fd(master);
        return false;
    }
    slave = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave < 0) {
        close_fd(master);
        return false;
    }
    termios modes{};
    if (tcgetattr(slave, &modes) == 0) {
        cfmakeraw(&modes);
        tcsetattr(slave, TCSANOW, &modes);
    }
    return true;
}

void wait_for(int output, int errors, int input, bool writing, clock::duration wait)
{
    pollfd fds[3] = {{output, POLLIN, 0}, {errors, POLLIN, 0}, {writing ? input : -1, POLLOUT, 0}};
    if (wait < clock::duration::zero()) wait = clock::duration::zero();
#if defined(__linux__)
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(wait).count();
    const timespec timeout{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
    ppoll(fds, 3, &timeout, nullptr);
#else
    poll(fds, 3, static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(wait).count()));
#endif
}

}  // namespace check::os::detail
