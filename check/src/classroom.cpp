// Checking programs as processes: the class's folder read into programs,
// each compiled when it is a C source and checked, several at once.
#include "classroom.hpp"

#include "compile.hpp"
#include "os.hpp"

#include <check/core/class_printers.hpp>
#include <check/core/verdicts.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <optional>

namespace check {

namespace fs = std::filesystem;

namespace {

bool is_executable(const fs::path& file)
{
    std::error_code ignored;
    const fs::perms p = fs::status(file, ignored).permissions();
    return (p & (fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec)) != fs::perms::none;
}

// The interpreter that runs a script, by what its name ends with: the one
// --con names for any file with an extension that is no program, Python's
// for a .py; empty for what is no script.
std::vector<std::string> interpreter_of(const std::string& path, const std::string& interpreter)
{
    const std::string extension = lowercase(fs::path(path).extension().string());
    if (extension.empty() || extension == ".exe" || extension == ".o" || source_language(path)) return {};
    if (!interpreter.empty()) return {interpreter};
    return extension == ".py" ? os::python_command() : std::vector<std::string>{};
}

// How a file of the class's folder is run, by what its name ends with: a C
// or C++ source is compiled, a program runs, a script needs an interpreter.
// The lower the rank, the better, when a student left several.
struct candidate {
    int rank;
    std::vector<std::string> command;
};

std::optional<candidate> runnable(const fs::path& file, const std::string& interpreter)
{
    const std::string extension = lowercase(file.extension().string());
    const std::string path = file.string();
    if (source_language(path)) return candidate{0, {path}};
    // A program: an .exe on Windows, an executable file with no extension on POSIX.
    if (extension == os::executable_suffix && (!extension.empty() || is_executable(file))) return candidate{1, {path}};
    if (!interpreter_of(path, interpreter).empty()) return candidate{2, {path}};
    return std::nullopt;
}

// The text of a source, for the hints it makes surer.
std::string text_of(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The program in `folder` named `name` (its letters in any case), if any.
std::optional<candidate> program_named(const fs::path& folder, const std::string& name, const std::string& interpreter)
{
    std::optional<candidate> best;
    std::error_code ignored;
    for (const fs::directory_entry& file : fs::directory_iterator(folder, ignored)) {
        if (!file.is_regular_file(ignored) || lowercase(file.path().stem().string()) != lowercase(name)) continue;
        const std::optional<candidate> c = runnable(file.path(), interpreter);
        if (c && (!best || c->rank < best->rank)) best = c;
    }
    return best;
}

struct task {
    std::string student;
    std::string exercise;
    std::optional<candidate> program;
};

// Reads the class's folder: a folder per student holding files named after
// the exercises, or, for one exercise, a file per student.
std::vector<task> read_class(const command_line& line, class_result& result)
{
    std::vector<task> tasks;
    std::error_code ignored;
    if (!line.exercise.empty()) {
        result.exercises = {line.exercise};
        for (const fs::directory_entry& file : fs::directory_iterator(line.folder, ignored))
            if (file.is_regular_file(ignored) && runnable(file.path(), line.interpreter))
                result.students.push_back(file.path().stem().string());
        std::sort(result.students.begin(), result.students.end());
        result.students.erase(std::unique(result.students.begin(), result.students.end()), result.students.end());
        for (const std::string& student : result.students)
            tasks.push_back({student, line.exercise, program_named(line.folder, student, line.interpreter)});
        return tasks;
    }
    for (const fs::directory_entry& folder : fs::directory_iterator(line.folder, ignored))
        if (folder.is_directory(ignored)) result.students.push_back(folder.path().filename().string());
    std::sort(result.students.begin(), result.students.end());
    for (const quaderno::exercise& e : quaderno::all_exercises()) {
        const std::string name(e.name);
        bool anyone = false;
        for (const std::string& student : result.students) {
            auto program = program_named(fs::path(line.folder) / student, name, line.interpreter);
            anyone = anyone || program.has_value();
            tasks.push_back({student, name, std::move(program)});
        }
        if (anyone) result.exercises.push_back(name);
    }
    // Exercises that no student did are no column of the table.
    std::erase_if(tasks, [&](const task& t) {
        return std::find(result.exercises.begin(), result.exercises.end(), t.exercise) == result.exercises.end();
    });
    std::stable_sort(tasks.begin(), tasks.end(), [](const task& a, const task& b) { return a.student < b.student; });
    return tasks;
}

bool write_file(const std::string& path, const std::function<void(std::ostream&)>& write)
{
    std::ofstream file(path, std::ios::binary);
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
    if (source_language(command[0]) && !fs::exists(command[0])) {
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
    std::error_code ignored;
    if (!fs::is_directory(line.folder, ignored)) {
        std::cerr << "quaderno-check: " << line.folder << " non è una cartella\n";
        return 2;
    }
    class_result result;
    const std::vector<task> tasks = read_class(line, result);
    if (std::none_of(tasks.begin(), tasks.end(), [](const task& t) { return t.program.has_value(); })) {
        std::cerr << "quaderno-check: nessun programma trovato in " << line.folder << "\n";
        return 2;
    }
    result.entries.resize(tasks.size());
    os::in_parallel(tasks.size(), line.jobs == 0 ? os::processors() : line.jobs, [&](std::size_t i) {
        const task& t = tasks[i];
        if (t.program) {
            result.entries[i] = check_entry(line, t.exercise, t.program->command);
        } else {
            result.entries[i].state = entry_state::missing;
            result.entries[i].exercise = t.exercise;
        }
        result.entries[i].student = t.student;
    });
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
