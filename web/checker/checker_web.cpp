// quaderno-check's core in the page: the exercise's cases typed into a
// student's program and its games played, over sessions that the page
// serves with the program in a worker (web/checker/checker.js), and the report
// written to standard output as the command line writes it.
//   checker.wasm <exercise> <milliseconds for each case> <source file>
// Reading a turn and finishing a program wait for the page: the build makes
// the two imports able to suspend with binaryen's asyncify pass, as it does
// for the programs. Built natively, for the tests, the page is a file of
// theirs (check/tests/page_imports.cpp), which serves the imports with the
// command line's own sessions.
#include "page_session.hpp"

#include <check/core/checker.hpp>
#include <check/core/printers.hpp>
#include <dialogues/exercises.hpp>

#include <cstdlib>
#include <iostream>
#include <string>

#ifdef __wasm__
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

int main(int argc, char** argv)
{
    const quaderno::exercise* exercise = argc == 4 ? quaderno::find_exercise(argv[1]) : nullptr;
    if (!exercise) {
        std::cerr << "usage: checker.wasm <exercise> <milliseconds> <source file>\n";
        return 2;
    }
    check::options options;
    options.timeout = std::chrono::milliseconds(std::atoi(argv[2]));
    options.crash_name = page::crash_cause;
    check::program_result result;
    result.program = argv[3];
    std::string error;
    if (!check::check_program(*exercise, page::start, options, result, error)) {
        std::cerr << error << "\n";
        return 1;
    }
    check::write_report(std::cout, result, false, false, false);
    return result.passed() ? 0 : 1;
}
