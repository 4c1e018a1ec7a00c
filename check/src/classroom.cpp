// Checking programs as processes: a class's folder or archive read into
// students and programs (check/core/class_layout.hpp), each program
// compiled when it is a C or C++ source, or run by its interpreter when it
// is a script, and checked, several at once, with a line
// on the terminal telling how far it has gone; then the programs too alike
// to be chance.
#include "classroom.hpp"

#include "class_files.hpp"
#include "compile.hpp"
#include "os.hpp"
#include "os_terminal.hpp"
#include "progress.hpp"
#include "utf8_path.hpp"

#include <check/core/class_facts.hpp>
#include <check/core/class_printers.hpp>
#include <check/core/verdicts.hpp>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <optional>

namespace check {

namespace {

// The interpreter that runs a script, by what its name ends with: the one
// --con names for any file with an extension that is no program, Python's
// for a .py; empty for what is no script.
std::vector<std::string> interpreter_of(const std::string& path, const std::string& interpreter)
{
    const std::string extension = lowercase(utf8_of(path_of(path).extension()));
    if (extension.empty() || extension == ".exe" || extension == ".o" || source_language(path)) return {};
    if (!interpreter.empty()) return {interpreter};
    return extension == ".py" ? os::python_command() : std::vector<std::string>{};
}

// The text of a source, for the hints it makes surer.
std::string text_of(const std::string& path)
{
    std::ifstream file(path_of(path), std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

struct task {
    std::string student;
    std::string exercise;
    std::optional<class_program> program;
    std::string contents;  // an archive's file; a folder's C source, read to compare programs
};

std::string file_name(const class_program& p) { return p.file.empty() ? p.path : p.file; }

// Reads what the tasks need of the class: an archive's programs, whose
// reading may find them damaged or too large (told, and left out), and a
// folder's C sources, for comparing programs.
void read_programs(class_files& from, std::vector<task>& tasks, std::vector<class_notice>& notices)
{
    for (task& t : tasks) {
        if (!t.program || (!from.archive && t.program->kind != program_kind::c_source)) continue;
        const zip_reading outcome = read_class_file(from, t.program->path, t.contents);
        if (outcome == zip_reading::read) continue;
        t.contents.clear();
        if (!from.archive) continue;
        const notice_kind kind = outcome == zip_reading::damaged     ? notice_kind::damaged
                                 : outcome == zip_reading::too_large ? notice_kind::too_large
                                                                     : notice_kind::beyond_limit;
        notices.push_back({kind, t.student, file_name(*t.program)});
        t.program.reset();
    }
}

// A task for each student and exercise, a student's together.
std::vector<task> tasks_of(const class_layout& layout)
{
    std::vector<task> tasks;
    for (const std::string& student : layout.students)
        for (const std::string& exercise : layout.exercises) {
            task t{student, exercise, std::nullopt, {}};
            for (const class_program& p : layout.programs)
                if (p.student == student && p.exercise == exercise) t.program = p;
            tasks.push_back(std::move(t));
        }
    return tasks;
}

// A name of our own for an archive's file copied to the disk: the
// exercise's, with the file's extension when it is only letters and digits
// (a source's tells its language).
std::string copy_name(const task& t)
{
    const std::string extension = utf8_of(path_of(t.program->file).extension());
    const bool plain = extension.size() > 1 && extension.size() <= 10 &&
                       std::all_of(extension.begin() + 1, extension.end(), [](char c) {
                           return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
                       });
    return t.exercise + (plain ? extension : "");
}

void replace_all(std::string& text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// Checks one task's program: a folder's where it is, an archive's copied
// under a name of our own into a folder of our own, removed afterwards.
class_entry check_task(const command_line& line, const class_files& from, const task& t)
{
    class_entry entry;
    entry.student = t.student;
    entry.exercise = t.exercise;
    if (!t.program) return entry;
    std::optional<scratch_folder> copy;
    std::string file;
    if (from.archive) {
        copy.emplace();
        file = utf8_of(copy->path() / copy_name(t));
        std::ofstream(path_of(file), std::ios::binary) << t.contents;
    } else {
        file = on_disk(from, t.program->path);
    }
    entry = check_entry(line, t.exercise, {file});
    entry.student = t.student;
    if (t.program->kind == program_kind::c_source) entry.source = t.contents;
    if (from.archive) {
        // Named as the archive names it, also in what the compiler said.
        entry.program = entry.result.program = t.program->path;
        replace_all(entry.messages, file, t.program->path);
    }
    return entry;
}

calendar_date today()
{
    const std::time_t now = std::time(nullptr);
    const std::tm* local = std::localtime(&now);
    if (local == nullptr) return {};
    return {local->tm_year + 1900, static_cast<unsigned>(local->tm_mon + 1), static_cast<unsigned>(local->tm_mday)};
}

bool write_file(const std::string& path, const std::function<void(std::ostream&)>& write)
{
    std::ofstream file(path_of(path), std::ios::binary);
    write(file);
    return static_cast<bool>(file);
}

}  // namespace

starter native_starter(const std::vector<std::string>& command, std::size_t memory_limit,
                       const std::string& interpreter)
{
    return [command, memory_limit, interpreter](bool console, std::string& error) {
        os::session_options options;
        options.console = console;
        options.memory_limit = memory_limit;
        start_error why;
        std::unique_ptr<session> started = os::start(command, options, why);
        if (!started && why.kind == start_failure::no_such_file && !interpreter.empty())
            why = {start_failure::no_interpreter, interpreter};
        if (!started) error = verdicts::cannot_start(why);
        return started;
    };
}

class_entry check_entry(const command_line& line, const std::string& exercise, std::vector<std::string> command)
{
    class_entry entry;
    entry.exercise = exercise;
    entry.program = command.back();
    entry.result.program = entry.program;
    scratch_folder scratch;
    options options = line.options;
    options.tells_waiting = os::tells_waiting();
    options.crash_name = os::crash_name;
    const std::vector<std::string> interpreter = interpreter_of(command[0], line.interpreter);
    std::error_code ignored;
    if (source_language(command[0]) && !std::filesystem::exists(path_of(command[0]), ignored)) {
        entry.state = entry_state::not_started;
        entry.messages = verdicts::cannot_start({start_failure::no_such_file});
        return entry;
    }
    if (source_language(command[0])) {
        const compiled built = compile(command[0], scratch.path(), line.compiler);
        if (!built.ok) {
            entry.state = built.no_compiler ? entry_state::not_started : entry_state::not_compiled;
            entry.messages = built.messages;
            return entry;
        }
        options.source = text_of(command[0]);
        command[0] = built.program;
    } else {
        command.insert(command.begin(), interpreter.begin(), interpreter.end());
    }
    std::string error;
    const starter start = native_starter(command, line.memory_limit, interpreter.empty() ? "" : interpreter.front());
    if (!check_program(*quaderno::find_exercise(exercise), start, options, entry.result, error)) {
        entry.state = entry_state::not_started;
        entry.messages = error;
        return entry;
    }
    entry.state = entry_state::checked;
    return entry;
}

int check_class(const command_line& line, bool colour)
{
    class_files from;
    std::string error;
    if (!read_class_files(line.folder, from, error)) {
        std::cerr << "quaderno-check: " << error << "\n";
        return 2;
    }
    const class_layout layout =
        lay_out_class(from.files, {line.exercise, !line.interpreter.empty(), from.archive != nullptr});
    class_result result;
    result.name = from.name;
    result.date = today();
    result.students = layout.students;
    result.exercises = layout.exercises;
    result.notices = from.notices;
    result.notices.insert(result.notices.end(), layout.notices.begin(), layout.notices.end());
    std::vector<task> tasks = tasks_of(layout);
    read_programs(from, tasks, result.notices);
    // The archive's own first, then each student's.
    std::stable_sort(result.notices.begin(), result.notices.end(),
                     [](const class_notice& a, const class_notice& b) { return a.student < b.student; });
    const std::size_t programs =
        static_cast<std::size_t>(std::count_if(tasks.begin(), tasks.end(), [](const task& t) { return t.program; }));
    if (programs == 0) {
        // What was left out, for an archive of nothing but documents or damaged files.
        for (const class_notice& n : result.notices) std::cerr << notice_line(n) << "\n";
        std::cerr << "quaderno-check: nessun programma trovato in " << line.folder << "\n";
        return 2;
    }

    result.entries.resize(tasks.size());
    {
        progress_line progress(os::errors_are_terminal() ? &std::cerr : nullptr, programs, os::error_columns());
        os::in_parallel(tasks.size(), line.jobs == 0 ? os::processors() : line.jobs, [&](std::size_t i) {
            result.entries[i] = check_task(line, from, tasks[i]);
            if (tasks[i].program) progress.checked(tasks[i].student, tasks[i].exercise);
        });
    }
    result.similar = similar_programs(result);

    write_class_report(std::cout, result, colour, line.verbose);
    if (!line.html.empty() && !write_file(line.html, [&](std::ostream& out) { write_class_html(out, result); })) {
        std::cerr << "quaderno-check: impossibile scrivere " << line.html << "\n";
        return 2;
    }
    if (!line.csv.empty() && !write_file(line.csv, [&](std::ostream& out) { write_class_csv(out, result); })) {
        std::cerr << "quaderno-check: impossibile scrivere " << line.csv << "\n";
        return 2;
    }
    return result.passed() ? 0 : 1;
}

}  // namespace check
