// The console's calls into a WebAssembly host: the web page, whose text
// window is the terminal, or the Node.js host the tests run programs under
// (web/page/host.js). Each call is one import from the module "host":
//   read_input        the next typed line, or up to `size` bytes of standard
//                     input; the program is suspended while it waits
//   write_output      shows or writes the bytes
//   input_is_terminal, output_is_terminal
//                     whether the streams are the page's window
//   locale_is_utf8    whether the window speaks UTF-8 (the page's does)
//   seconds_since_epoch
//                     the host's clock
//   program_path      where the program file was loaded from
//   set_window_title  the window's title bar
//   wait_for_close    retitles the window; the program is suspended until the
//                     user closes it
// The host suspends a program by unwinding and later rewinding its stack, a
// transformation applied to the built module (cmake/web_site.cmake).
#include "os.hpp"

#define HOST_IMPORT(name) [[clang::import_module("host"), clang::import_name(#name)]]

extern "C" {
HOST_IMPORT(read_input) std::size_t host_read_input(unsigned char* buffer, std::size_t size);
HOST_IMPORT(write_output) bool host_write_output(const unsigned char* data, std::size_t size);
HOST_IMPORT(input_is_terminal) bool host_input_is_terminal();
HOST_IMPORT(output_is_terminal) bool host_output_is_terminal();
HOST_IMPORT(locale_is_utf8) bool host_locale_is_utf8();
HOST_IMPORT(seconds_since_epoch) std::uint32_t host_seconds_since_epoch();
HOST_IMPORT(program_path) std::size_t host_program_path(char* out, std::size_t size);
HOST_IMPORT(set_window_title) void host_set_window_title(const char* title, std::size_t size);
HOST_IMPORT(wait_for_close) void host_wait_for_close(const char* title, std::size_t size);
}

namespace console::detail::os {

std::size_t read_input(unsigned char* buffer, std::size_t size) { return host_read_input(buffer, size); }
bool write_output(const unsigned char* data, std::size_t size) { return host_write_output(data, size); }
bool input_is_terminal() { return host_input_is_terminal(); }
bool output_is_terminal() { return host_output_is_terminal(); }
bool locale_is_utf8() { return host_locale_is_utf8(); }
std::uint32_t seconds_since_epoch() { return host_seconds_since_epoch(); }
std::size_t program_path(char* out, std::size_t size) { return host_program_path(out, size); }
void set_window_title(const char* title, std::size_t size) { host_set_window_title(title, size); }
void wait_for_close(const char* title, std::size_t size) { host_wait_for_close(title, size); }

}  // namespace console::detail::os

// The functions to run at exit: the runtime registers two (sending the output
// and the window's close), so a fixed table serves, and the C library's
// version, which allocates once it is full, leaves its allocator out of every
// program. The C library's exit runs them, last registered first.
namespace {
struct exit_function {
    void (*function)(void*);
    void* argument;
};
exit_function exit_functions[8];
int exit_function_count = 0;
}  // namespace

extern "C" int __cxa_atexit(void (*function)(void*), void* argument, void*)
{
    if (exit_function_count == sizeof exit_functions / sizeof exit_functions[0]) return -1;
    exit_functions[exit_function_count++] = {function, argument};
    return 0;
}

extern "C" void __funcs_on_exit()
{
    while (exit_function_count > 0) {
        const exit_function& last = exit_functions[--exit_function_count];
        last.function(last.argument);
    }
}
