// quaderno-check's core in the page: the exercise's cases typed into a
// student's program and its games played, over sessions that the page
// serves with the program in a worker (web/checker/checker.js), and the report
// written to standard output as the command line writes it.
//   checker.wasm <exercise> <milliseconds for each case>
// Reading a turn and finishing a program wait for the page: the build makes
// the two imports able to suspend with binaryen's asyncify pass, as it does
// for the programs.
#include "page_session.hpp"

#include <check/core/checker.hpp>
#include <check/core/printers.hpp>
#include <dialogues/exercises.hpp>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>

namespace {

// Where asyncify keeps the checker's stack while it waits for the page, in
// binaryen's layout: where the next byte goes, where the area ends, then
// the bytes. The area is the checker's own, in its static data: wasi-libc's
// allocator, built with clang 14 (whose linker gives no __heap_end), takes
// as its first heap all the memory up to memory.size when it is first used,
// so a page grown by the page before _start would also hold the checker's
// strings, which unwinding would overwrite.
struct save_area {
    char* at;
    char* end;
    char bytes[65536];
};
save_area saved{saved.bytes, saved.bytes + sizeof saved.bytes, {}};

}  // namespace

// The save area, for the page to hand to asyncify.
extern "C" __attribute__((export_name("save_area"))) save_area* exported_save_area() { return &saved; }

int main(int argc, char** argv)
{
    const quaderno::exercise* exercise = argc == 3 ? quaderno::find_exercise(argv[1]) : nullptr;
    if (!exercise) {
        std::cerr << "usage: checker.wasm <exercise> <milliseconds>\n";
        return 2;
    }
    check::options options;
    options.timeout = std::chrono::milliseconds(std::atoi(argv[2]));
    options.crash_name = page::crash_cause;
    check::program_result result;
    result.program = std::string(exercise->name) + ".c";
    std::string error;
    if (!check::check_program(*exercise, page::start, options, result, error)) {
        std::cerr << error << "\n";
        return 1;
    }
    check::write_report(std::cout, result, false, false, false);
    return result.passed() ? 0 : 1;
}
