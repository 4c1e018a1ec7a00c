// VPL's vpl_evaluate.cases, as VPL's manual describes it ("Automated program
// assessment", vpl.dis.ulpgc.es/documentation/vpl-3.4.3+/biotes.html, and
// the manual of GIOTES, VPL 4.4's evaluator, evaluator/giotes/lang/en/help.md
// in moodle-mod_vpl) and as its two evaluators read it
// (jail/default_scripts/vpl_evaluate.cpp, evaluator/giotes/src/evaluation.cpp):
//
// - A statement is a line "Name = value"; names ignore case and blanks. A
//   value that may take several lines (Input, Output, and in GIOTES Fail
//   message) runs up to the next line that reads as a statement, so a case
//   with such a line inside a value cannot be written.
// - "Input =" takes the rest of its line and every line up to the next
//   statement, each with its line break. BIOTES keeps a blank after "=",
//   GIOTES drops one, so the first line follows "=" at once, as in GIOTES's
//   own "Input =3".
// - An Output in double quotes is exact text: the value, trimmed, loses its
//   first and last character, with no escapes, so a double quote inside
//   needs none. A program's output may end with one line break more when
//   the text ends with none; blanks at line ends count.
// - The input is typed into a terminal in line mode (forkpty with ICANON,
//   ECHO off: nothing is echoed), which keeps at most 4095 bytes of a line
//   before its line break (termios(3)) and takes control characters as
//   editing keys.
// - BIOTES reads Fail message to the end of its line, and ends an Input
//   only at Output, Case or Grade reduction: the message goes before Input,
//   on one line. It is shown in place of the case's input and outputs.
// - GIOTES skips a line that starts with "#"; BIOTES skips a line with no
//   "=" outside a value. Comments go before the first case, with no "=".
#include "moodle.hpp"

#include "compare.hpp"
#include "verdicts.hpp"

#include <algorithm>
#include <iterator>
#include <string_view>

namespace check {

namespace {

// The longest line a terminal in line mode takes, its line break aside.
constexpr std::size_t terminal_line = 4095;

// Every statement of both evaluators, by the letters of its name.
// clang-format off
constexpr std::string_view statements[] = {
    // BIOTES and GIOTES
    "case", "input", "output", "gradereduction", "failmessage", "programtorun", "programarguments",
    "expectedexitcode", "variation",
    // BIOTES alone
    "inputend", "outputend",
    // GIOTES alone
    "multilineend", "failoutputmessage", "passmessage", "timeoutmessage", "failexitcodemessage", "timelimit",
    "finalreportmessage", "casetitleformat", "failmark", "passmark", "errormark", "timeoutmark",
};
// clang-format on

// Whether VPL would read the line as a statement: BIOTES takes the ASCII
// letters before its first "=" as the name; GIOTES keeps blanks between
// them too, so any name it knows is one of these.
bool reads_as_statement(std::string_view line)
{
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) return false;
    std::string letters;
    for (char c : line.substr(0, equals))
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) letters += static_cast<char>(c | 0x20);
    return std::find(std::begin(statements), std::end(statements), letters) != std::end(statements);
}

// Whether a line of the text after its first, which follows the statement's
// "=", would end the value.
bool continues_with_statement(const std::string& text)
{
    const std::vector<std::string> lines = lines_of(text);
    return lines.size() > 1 && std::any_of(lines.begin() + 1, lines.end(), reads_as_statement);
}

export_gap vpl_gap(const quaderno::dialogue_case& c)
{
    if (const export_gap why = text_gap(c.input + c.output); why != export_gap::none) return why;
    if (!c.input.ends_with('\n')) return export_gap::input_not_lines;
    if (c.input.starts_with(' ')) return export_gap::input_starts_with_blank;
    const std::vector<std::string> typed = lines_of(as_utf8(c.input));
    if (std::any_of(typed.begin(), typed.end(), [](const std::string& l) { return l.size() - 1 > terminal_line; }))
        return export_gap::line_too_long;
    if (continues_with_statement(c.input) || continues_with_statement(c.output)) return export_gap::line_like_statement;
    return export_gap::none;
}

std::string one_line(std::string text)
{
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

}  // namespace

std::vector<left_out_case> write_vpl_cases(std::ostream& out, const quaderno::exercise& exercise, bool all)
{
    const export_plan plan = plan_export(exercise, all, vpl_gap);
    out << "# " << verdicts::export_heading(std::string(exercise.name), "VPL") << "\n";
    for (const left_out_case& c : plan.left_out) out << "# " << verdicts::not_exported(c.name, c.why) << "\n";
    for (const quaderno::dialogue_case* c : plan.written) {
        out << "\nCase = " << c->name << "\n";
        if (!c->note.empty()) out << "Fail message = " << one_line(c->note) << "\n";
        out << "Input =" << as_utf8(c->input) << "Output = \"" << as_utf8(c->output) << "\"\n";
    }
    return plan.left_out;
}

}  // namespace check
