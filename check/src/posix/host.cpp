// What the checker itself asks of a POSIX system: its arguments, whether its
// report goes to a terminal, the processors and threads it checks on, the
// C and C++ compilers on PATH and Python.
#include "internal.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <thread>
#include <unistd.h>

namespace check::os {

const char* const executable_suffix = "";

// The checker asks nothing of a copy of itself on POSIX.
void serve_own_request() {}

std::vector<std::string> arguments(int argc, char** argv) { return {argv + 1, argv + argc}; }

bool output_is_terminal() { return isatty(STDOUT_FILENO) == 1; }

// A terminal shows UTF-8 as the locale says; nothing to prepare.
void show_utf8() {}

std::string crash_name(unsigned code) { return "segnale " + std::to_string(code); }

unsigned processors() { return std::max(1U, std::thread::hardware_concurrency()); }

void in_parallel(std::size_t count, unsigned jobs, const std::function<void(std::size_t)>& work)
{
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> threads;
    for (unsigned j = 0; j < std::max(1U, jobs); ++j)
        threads.emplace_back([&] {
            for (std::size_t i = next++; i < count; i = next++) work(i);
        });
    for (std::thread& t : threads) t.join();
}

std::vector<std::string> compilers(language source)
{
    std::vector<std::string> found;
    const std::array<const char*, 3> names =
        source == language::cpp ? std::array{"c++", "g++", "clang++"} : std::array{"cc", "gcc", "clang"};
    for (const char* name : names) {
        int ignored = 0;
        std::string path = detail::find_on_path(name, ignored);
        if (!path.empty()) found.push_back(std::move(path));
    }
    return found;
}

std::vector<std::string> link_options() { return {}; }

std::vector<std::string> python_command() { return {"python3"}; }

}  // namespace check::os
