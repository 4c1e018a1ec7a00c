// quaderno-check's class in the page: the class's files sorted into students
// and programs (check/core/class_layout.hpp), each program checked as the
// command line checks it, and the class's CSV and page written by the
// command line's printers (check/core/class_printers.hpp), driven by
// web/class/class-checker.js. The page reads the files, compiles the
// sources and runs the programs; everything the class decides is here.
//
// A reactor: the page calls the exports in turn. Texts go both ways through
// the checker's memory: the page writes one into text(), and takes one from
// output() and output_size(). Several programs are checked at once, each
// call of check() on a fiber of its own: a stack and an asyncify save area
// (fiber_new), between which the page switches when a check waits for its
// program (class-checker.js says how).
#include "../checker/page_session.hpp"

#include <check/core/class_facts.hpp>
#include <check/core/class_layout.hpp>
#include <check/core/class_printers.hpp>
#include <check/core/source_language.hpp>
#include <check/core/verdicts.hpp>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#define EXPORT(name) extern "C" __attribute__((export_name(name)))

namespace {

std::string given;   // the last text the page wrote
std::string output;  // the last text for the page

std::vector<check::class_file> files;
std::string root;  // a folder's name and '/', as the command line names its files; empty for an archive
check::class_result result;
// Each entry's program, where the student handed one in and it could be read.
std::vector<std::optional<check::class_program>> programs;

// A fiber: asyncify's save area in binaryen's layout (where the next byte
// goes, where the area ends, then the bytes) and, after it, where the
// fiber's stack starts (its top: a stack grows down) and the stack itself.
struct fiber {
    char* at;
    char* end;
    char* stack_top;
    char bytes[65536];
    alignas(16) char stack[131072];
};

std::string file_name(const check::class_program& p) { return p.file.empty() ? p.path : p.file; }

// A program as the class's page names it.
std::string shown(const check::class_program& p) { return root + p.path; }

void give(std::string text) { output = std::move(text); }

}  // namespace

// A place for a text of `size` bytes from the page, which the next call takes.
EXPORT("text") char* text(std::size_t size)
{
    given.assign(size, '\0');
    return given.data();
}

EXPORT("output") const char* output_data() { return output.data(); }
EXPORT("output_size") std::size_t output_size() { return output.size(); }

// What is read of an archive (class_layout.hpp), for the page to read alike.
EXPORT("archive_files") std::size_t archive_files() { return check::archive_files; }
EXPORT("archive_bytes") std::size_t archive_bytes() { return check::archive_bytes; }
EXPORT("source_bytes") std::size_t source_bytes() { return check::source_bytes; }

// A file of the class: its path in the text given.
EXPORT("add_file") void add_file() { files.push_back({given, false}); }

// The class is a folder, named as the text given: its programs are named
// after it, as `quaderno-check --classe 3B` names them (3B/anna/boxkind.c).
EXPORT("folder") void folder() { root = given + '/'; }

// The archive holds `count` entries, more than are read.
EXPORT("too_many_files") void too_many_files(std::size_t count)
{
    result.notices.push_back({check::notice_kind::too_many_files, "", "", "", count});
}

// Sorts the files, from an archive or not, for the exercise in the text
// given (empty: every exercise, by the files' names), into an entry for
// each student and exercise; returns how many entries.
EXPORT("lay_out") std::size_t lay_out(bool archive)
{
    // In the order and as once as an archive lists them on the command line.
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
    files.erase(std::unique(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.path == b.path; }),
                files.end());
    const check::class_layout layout = check::lay_out_class(files, {given, false, archive});
    result.students = layout.students;
    result.exercises = layout.exercises;
    result.notices.insert(result.notices.end(), layout.notices.begin(), layout.notices.end());
    for (const std::string& student : layout.students)
        for (const std::string& exercise : layout.exercises) {
            result.entries.push_back({.student = student, .exercise = exercise});
            auto& program = programs.emplace_back();
            for (const check::class_program& p : layout.programs)
                if (p.student == student && p.exercise == exercise) program = p;
            // The page compiles C and C++ only: a Python script is told, not run.
            if (program && program->kind != check::program_kind::c_source) {
                result.notices.push_back({check::notice_kind::not_a_source, student, file_name(*program)});
                program.reset();
            }
        }
    return result.entries.size();
}

// Entry `i` as "student\0exercise\0path\0language\0shown", the language
// "c", "c++", or empty when there is no program to check; `shown` the
// program's name in the class's page.
EXPORT("entry") void entry(std::size_t i)
{
    const check::class_entry& e = result.entries[i];
    const auto& p = programs[i];
    const std::optional<check::language> language = p ? check::source_language(file_name(*p)) : std::nullopt;
    const char* name = !language ? "" : *language == check::language::c ? "c" : "c++";
    give(e.student + '\0' + e.exercise + '\0' + (p ? p->path : "") + '\0' + name + '\0' + (p ? shown(*p) : ""));
}

// Entry `i`'s file could not be read whole: 1 damaged, 2 larger than a
// source can be, 3 beyond what is read of an archive. It is told, and not
// checked.
EXPORT("not_read") void not_read(std::size_t i, int why)
{
    const check::notice_kind kind = why == 1   ? check::notice_kind::damaged
                                    : why == 2 ? check::notice_kind::too_large
                                               : check::notice_kind::beyond_limit;
    result.notices.push_back({kind, result.entries[i].student, file_name(*programs[i])});
    programs[i].reset();
}

// Entry `i`'s source, the text given, by which programs too alike are found.
EXPORT("source") void source(std::size_t i) { result.entries[i].source = given; }

// Entry `i`'s source does not compile: the compiler's messages are the text given.
EXPORT("not_compiled") void not_compiled(std::size_t i)
{
    check::class_entry& e = result.entries[i];
    e.state = check::entry_state::not_compiled;
    e.program = e.result.program = shown(*programs[i]);
    e.messages = given;
}

// Checks entry `i`'s program, compiled, giving each case `milliseconds`;
// called on a fiber, and again when its wait is over.
EXPORT("check") void check_entry(std::size_t i, unsigned milliseconds)
{
    check::class_entry& e = result.entries[i];
    e.program = e.result.program = shown(*programs[i]);
    check::options options;
    options.timeout = std::chrono::milliseconds(milliseconds);
    options.crash_name = page::crash_cause;
    std::string error;
    const bool started =
        check::check_program(*quaderno::find_exercise(e.exercise), page::start, options, e.result, error);
    e.state = started ? check::entry_state::checked : check::entry_state::not_started;
    if (!started) e.messages = error;
}

// "37 di 275 programmi — Rossi Mario, boxkind", entry `i` the last checked.
EXPORT("progress") void progress(std::size_t done, std::size_t total, std::size_t i)
{
    give(check::verdicts::programs_checked(done, total, result.entries[i].student, result.entries[i].exercise));
}

// Ends the class checked on the day given, its name the text given: the
// files not checked, the archive's own first, and the programs too alike.
EXPORT("finish") void finish(int year, unsigned month, unsigned day)
{
    result.name = given;
    result.date = {year, month, day};
    std::stable_sort(result.notices.begin(), result.notices.end(),
                     [](const auto& a, const auto& b) { return a.student < b.student; });
    result.similar = check::similar_programs(result);
}

EXPORT("write_csv") void write_csv()
{
    std::ostringstream out;
    check::write_class_csv(out, result);
    give(out.str());
}

EXPORT("write_html") void write_html()
{
    std::ostringstream out;
    check::write_class_html(out, result);
    give(out.str());
}

// Whether every program of every student passed every case.
EXPORT("passed") bool passed() { return result.passed(); }

EXPORT("fiber_new") fiber* fiber_new()
{
    fiber* f = new fiber;
    f->at = f->bytes;
    f->end = f->bytes + sizeof f->bytes;
    f->stack_top = f->stack + sizeof f->stack;
    return f;
}

EXPORT("fiber_delete") void fiber_delete(fiber* f) { delete f; }
