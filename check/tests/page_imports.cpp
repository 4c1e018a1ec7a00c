// The page's imports of web/checker/checker_web.cpp served natively, so that
// the page's adapter and the checker's core run as a native program, under
// AddressSanitizer in the sanitizer build: each program the adapter starts
// is the one that QUADERNO_PAGE_PROGRAM names, run through the command
// line's own sessions (src/posix/). Its output is a terminal, so that a C
// program shows each line at once, as the page's unbuffered programs do;
// the adapter presses no keys, as in the page.
#include "os.hpp"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>

namespace {

struct program {
    std::unique_ptr<check::session> session;
    check::ending ending;
    std::string text;  // what the last read, finish or cause gave
};

std::map<int, program> programs;
int started = 0;

program& of(int id) { return programs.at(id); }

check::clock::time_point at(double milliseconds)
{
    return check::clock::time_point(
        std::chrono::duration_cast<check::clock::duration>(std::chrono::duration<double, std::milli>(milliseconds)));
}

}  // namespace

extern "C" {

int page_start()
{
    const char* path = std::getenv("QUADERNO_PAGE_PROGRAM");
    check::start_error error;
    check::os::session_options options;
    options.console = true;
    std::unique_ptr<check::session> session = path ? check::os::start({path}, options, error) : nullptr;
    if (!session) return 0;
    programs[++started].session = std::move(session);
    return started;
}

void page_send(int id, const char* text, std::size_t size) { of(id).session->type(std::string_view(text, size)); }

void page_end_input(int id) { of(id).session->end_input(); }

int page_read(int id, double until)
{
    check::turn turn = of(id).session->read(at(until));
    of(id).text = std::move(turn.text);
    return static_cast<int>(turn.end) + (turn.busy ? 16 : 0);
}

int page_finish(int id, double until)
{
    program& p = of(id);
    p.ending = p.session->finish(at(until));
    p.text = p.ending.errors;
    return (p.ending.crashed ? 1 : 0) + (p.ending.out_of_memory ? 2 : 0);
}

unsigned page_status(int id) { return of(id).ending.code; }

void page_cause(int id) { of(id).text = check::os::crash_name(of(id).ending.code); }

std::size_t page_text_size(int id) { return of(id).text.size(); }

void page_take(int id, char* text, std::size_t size) { std::memcpy(text, of(id).text.data(), size); }

void page_close(int id) { programs.erase(id); }
}
