// The text window around a program on a terminal: titled with the program's
// full path while it runs, "(Inactive path)" once main has returned, and kept
// with all its text until the user closes it. Off a terminal it does nothing.
#include "os.hpp"
#include "output.hpp"

#include <cstring>

namespace console::detail {
namespace {

class window {
public:
    window()
    {
        if (!os::output_is_terminal()) return;
        path_size_ = os::program_path(path_, sizeof path_);
        open_ = true;
        os::set_window_title(path_, path_size_);
    }

    // Runs after main has returned: the last text goes out first.
    ~window()
    {
        if (!open_) return;
        flush_output();
        constexpr char prefix[] = "(Inactive ";
        char title[sizeof prefix + sizeof path_];
        std::memcpy(title, prefix, sizeof prefix - 1);
        std::memcpy(title + sizeof prefix - 1, path_, path_size_);
        title[sizeof prefix - 1 + path_size_] = ')';
        os::wait_for_close(title, sizeof prefix + path_size_);
    }

    window(const window&) = delete;
    window& operator=(const window&) = delete;

private:
    char path_[4096];
    std::size_t path_size_ = 0;
    bool open_ = false;
};

window the_window;

}  // namespace
}  // namespace console::detail
