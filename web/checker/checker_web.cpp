// quaderno-check's core in the page: the exercise's cases typed into a
// student's program and its games played, over sessions that the page
// serves with the program in a worker (web/checker/checker.js), and the report
// written to standard output as the command line writes it.
//   checker.wasm <exercise> <milliseconds for each case>
// Reading a turn and finishing a program wait for the page: the build makes
// the two imports able to suspend with binaryen's asyncify pass, as it does
// for the programs. Built natively, for the tests, the page is a file of
// theirs (check/tests/page_imports.cpp), which serves the imports with the
// command line's own sessions.
#include <check/core/checker.hpp>
#include <check/core/printers.hpp>
#include <dialogues/exercises.hpp>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>

#ifdef __wasm__
#define PAGE_IMPORT(name) __attribute__((import_module("page"), import_name(name)))
#else
#define PAGE_IMPORT(name)
#endif

extern "C" {
// Starts the program in a worker of its own; its session's number, or 0.
PAGE_IMPORT("start") int page_start();
PAGE_IMPORT("send") void page_send(int id, const char* text, std::size_t size);
PAGE_IMPORT("end_input") void page_end_input(int id);
// The next turn, until `until` (milliseconds on the monotonic clock):
// its end (check::turn_end), plus 16 if it timed out while computing; its
// text is then taken with page_take.
PAGE_IMPORT("read") int page_read(int id, double until);
// Ends the program once it has ended or `until` has passed: 1 if it
// crashed, plus 2 if it ran out of memory; its errors are then taken with
// page_take, its status with page_status.
PAGE_IMPORT("finish") int page_finish(int id, double until);
PAGE_IMPORT("status") unsigned page_status(int id);
// Makes the text to take the cause of the program's crash, in Italian.
PAGE_IMPORT("cause") void page_cause(int id);
// The size of the text the last read or finish gave, and the text itself.
PAGE_IMPORT("text_size") std::size_t page_text_size(int id);
PAGE_IMPORT("take") void page_take(int id, char* text, std::size_t size);
PAGE_IMPORT("close") void page_close(int id);
}

#ifdef __wasm__
// WebAssembly's C++ library has no exceptions, and the checker is built
// without them; a library compiled with them may still name the two
// functions that throw, which here end the checker as a throw would with
// nothing to catch it.
extern "C" void* __cxa_allocate_exception(std::size_t) { std::abort(); }

extern "C" void __cxa_throw(void*, void*, void (*)(void*)) { std::abort(); }

namespace {

// What asyncify keeps of the checker's calls while it waits for the page, in
// the module's own data. Not in a page that the host grows: this C
// library's malloc takes everything from the heap's base to the end of
// memory as its own at the first allocation, so a page grown before the
// checker starts becomes heap too, and the unwound calls and the checker's
// strings overwrite each other.
alignas(16) unsigned char unwound_calls[64 * 1024];

}  // namespace

// asyncify's data: where the next unwound call goes, and where the room
// ends. The build exports its address as the global asyncify_data, which
// the page gives asyncify_start_unwind and asyncify_start_rewind (an
// exported function would run the constructors and destructors of a
// command module around each call).
struct asyncify_area {
    unsigned char* position;
    unsigned char* end;
};
extern "C" asyncify_area asyncify_data{unwound_calls, unwound_calls + sizeof unwound_calls};
#endif

namespace {

// What ended the last program that crashed, as the report names it.
std::string crash_cause;

double milliseconds(check::clock::time_point until)
{
    return std::chrono::duration<double, std::milli>(until.time_since_epoch()).count();
}

std::string taken(int id)
{
    std::string text(page_text_size(id), '\0');
    page_take(id, text.data(), text.size());
    return text;
}

// A program in the page's worker. Its input is no console: keys typed go
// as they are, and a key pressed reaches nothing.
class page_session final : public check::session {
public:
    explicit page_session(int id) : id_(id) {}
    ~page_session() override { page_close(id_); }
    page_session(const page_session&) = delete;
    page_session& operator=(const page_session&) = delete;

    void send(std::string_view line) override
    {
        const std::string typed = std::string(line) + "\n";
        page_send(id_, typed.data(), typed.size());
    }

    void type(std::string_view keys) override { page_send(id_, keys.data(), keys.size()); }

    check::turn read(check::clock::time_point until) override
    {
        const int end = page_read(id_, milliseconds(until));
        return {taken(id_), static_cast<check::turn_end>(end & 15), (end & 16) != 0};
    }

    void end_input() override { page_end_input(id_); }

    bool press_key() override { return false; }

    check::ending finish(check::clock::time_point until) override
    {
        const int how = page_finish(id_, milliseconds(until));
        check::ending ending{
            .crashed = (how & 1) != 0, .code = page_status(id_), .out_of_memory = (how & 2) != 0, .errors = taken(id_)};
        if (ending.crashed) {
            page_cause(id_);
            crash_cause = taken(id_);
        }
        return ending;
    }

private:
    int id_;
};

}  // namespace

int main(int argc, char** argv)
{
    const quaderno::exercise* exercise = argc == 4 ? quaderno::find_exercise(argv[1]) : nullptr;
    if (!exercise) {
        std::cerr << "usage: checker.wasm <exercise> <milliseconds> <source file>\n";
        return 2;
    }
    check::options options;
    options.timeout = std::chrono::milliseconds(std::atoi(argv[2]));
    // A trap in the page is no signal: the page names it in words.
    options.crash_name = [](unsigned) { return crash_cause; };
    const check::starter start = [](bool, std::string& error) -> std::unique_ptr<check::session> {
        const int id = page_start();
        if (id == 0) error = "il programma non parte";
        return id == 0 ? nullptr : std::make_unique<page_session>(id);
    };
    check::program_result result;
    result.program = argv[3];
    std::string error;
    if (!check::check_program(*exercise, start, options, result, error)) {
        std::cerr << error << "\n";
        return 1;
    }
    check::write_report(std::cout, result, false, false, false);
    return result.passed() ? 0 : 1;
}
