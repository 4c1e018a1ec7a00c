// quaderno-check: runs a student's program through an exercise's dialogues
// and tells, in Italian, where it differs from the exercise; or checks a
// whole class at once.
//
//   quaderno-check [OPTIONS] EXERCISE PROGRAM [ARGUMENTS...]
//   quaderno-check [OPTIONS] --classe FOLDER [EXERCISE]
//   quaderno-check --mostra CASE EXERCISE
//   quaderno-check --esporta vpl|coderunner [--all] EXERCISE [FILE]
//
// Exit status: 0 when every case passes, 1 when one fails, 2 on a usage
// error (said in one line on standard error).
#include "classroom.hpp"
#include "command_line.hpp"
#include "os.hpp"

#include <check/core/class_printers.hpp>
#include <check/core/moodle.hpp>
#include <check/core/printers.hpp>
#include <check/core/verdicts.hpp>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

namespace {

int usage_error(const std::string& message)
{
    std::cerr << "quaderno-check: " << message << "\n";
    return 2;
}

// Whether the report goes to a terminal that wants colour.
bool wants_colour()
{
    const char* no_colour = std::getenv("NO_COLOR");
    return check::os::output_is_terminal() && (no_colour == nullptr || *no_colour == '\0');
}

int check_one(const check::command_line& line)
{
    const check::class_entry entry = check::check_entry(line, line.exercise, line.program);
    if (entry.state == check::entry_state::not_started)
        return usage_error("impossibile avviare " + line.program[0] + ": " + entry.messages);
    if (entry.state != check::entry_state::checked) {
        check::write_not_checked(std::cout, entry);
        return 1;
    }
    check::write_report(std::cout, entry.result, wants_colour(), line.verbose);
    if (!line.junit.empty()) {
        std::ofstream file(line.junit);
        check::write_junit(file, entry.result);
        if (!file) return usage_error("impossibile scrivere " + line.junit);
    }
    return entry.result.passed() ? 0 : 1;
}

// Writes the exercise's cases for Moodle, to the file or standard output,
// and names on standard error each case left out.
int export_cases(const check::command_line& line)
{
    const quaderno::exercise& exercise = *quaderno::find_exercise(line.exercise);
    std::ostringstream text;
    const std::vector<check::left_out_case> left_out =
        line.export_format == "vpl" ? check::write_vpl_cases(text, exercise, line.options.all)
                                    : check::write_coderunner_question(text, exercise, line.options.all);
    for (const check::left_out_case& c : left_out)
        std::cerr << "quaderno-check: " << check::verdicts::not_exported(c.name, c.why) << "\n";
    if (line.export_file.empty()) {
        std::cout << text.str();
        return 0;
    }
    std::ofstream file(line.export_file, std::ios::binary);
    file << text.str();
    file.close();
    return file ? 0 : usage_error("impossibile scrivere " + line.export_file);
}

}  // namespace

int main(int argc, char** argv)
{
    check::os::serve_own_request();
    check::os::show_utf8();
    check::command_line line;
    std::string error;
    if (!check::parse_command_line(check::os::arguments(argc, argv), line, error)) return usage_error(error);
    switch (line.action) {
    case check::command_line::action_kind::help: std::cout << check::help_text(); return 0;
    case check::command_line::action_kind::show: {
        std::string shown;
        const bool found = check::show_case(line, shown);
        (found ? std::cout : std::cerr) << shown;
        return found ? 0 : 2;
    }
    case check::command_line::action_kind::classroom: return check::check_class(line, wants_colour());
    case check::command_line::action_kind::export_cases: return export_cases(line);
    case check::command_line::action_kind::one_program: return check_one(line);
    }
    return 2;
}
