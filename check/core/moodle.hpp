// The exercises' cases for the two Moodle plugins that check programs: VPL's
// vpl_evaluate.cases (vpl_printer.cpp) and a CodeRunner question in Moodle
// XML (coderunner_printer.cpp), printers of the tables the checker runs.
//
// Both write the texts in UTF-8, the one encoding both plugins compare in:
// each runs a student's program on Linux, VPL in a UTF-8 locale (Moodle's
// own, en_US.UTF-8 when it has none), CodeRunner on a Jobe server, which
// hands the output on unchanged only when it is valid UTF-8 and otherwise
// writes every byte above 0x7E as the four characters \xHH. A C source
// saved in UTF-8, as Moodle's editors save it, prints è as UTF-8 too.
#pragma once

#include <dialogues/exercises.hpp>

#include <ostream>
#include <string>
#include <vector>

namespace check {

// Why a case cannot be written exactly in a format.
enum class export_gap {
    none,
    undefined_byte,           // a byte that Windows-1252 leaves undefined, with no UTF-8 for it
    control_byte,             // a control character other than tab and line break
    input_not_lines,          // the input is empty, or its last line has no line break
    input_starts_with_blank,  // VPL's two evaluators read a blank after "Input =" differently
    line_like_statement,      // a line of a value that VPL would read as a statement
    line_too_long,            // a typed line longer than VPL's terminal takes
};

struct left_out_case {
    std::string name;
    export_gap why;
};

// The cases that go to Moodle: those a format holds, and those it cannot.
struct export_plan {
    std::vector<const quaderno::dialogue_case*> written;
    std::vector<left_out_case> left_out;
};

// Returns the plan for the exercise's own cases and, with `all`, those of
// the 16-bit PC, never those of the console; `gap` tells why the format
// cannot hold a case.
export_plan plan_export(const quaderno::exercise& exercise, bool all,
                        export_gap (*gap)(const quaderno::dialogue_case&));

// Returns why bytes of the exercise (Windows-1252) have no UTF-8 text that
// both formats can hold; export_gap::none when they have.
export_gap text_gap(const std::string& bytes);

// Writes VPL's vpl_evaluate.cases: one case a case, its note as the message
// shown when it fails. Returns the cases that cannot be written exactly,
// which are left out and named in comment lines at the top. The exercise
// is not a game.
std::vector<left_out_case> write_vpl_cases(std::ostream& out, const quaderno::exercise& exercise, bool all);

// Writes a Moodle XML quiz of one CodeRunner question (c_program, graded
// all or nothing) with the cases as its tests, the first shown as the
// example. Returns the cases left out, also named in comments. The
// exercise is not a game.
std::vector<left_out_case> write_coderunner_question(std::ostream& out, const quaderno::exercise& exercise, bool all);

}  // namespace check
