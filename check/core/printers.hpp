// The printers of a program's result: the report in Italian for a terminal,
// and JUnit XML for a school's tools. The class's table, CSV and HTML page
// are printers of the same results (class_printers.hpp).
#pragma once

#include "result.hpp"

#include <ostream>
#include <string>
#include <vector>

namespace check {

// Writes the report: the program named first, a line per case that passed,
// the first case of each fault in full (the rest of its cases named on one
// line), the tally and the allowances that were needed. `colour` adds
// terminal colours; `verbose` shows every case in full; `command_line` names
// the command line's option that runs the cases left out (the page has none).
void write_report(std::ostream& out, const program_result& result, bool colour, bool verbose, bool command_line = true);

// Writes the results as JUnit XML.
void write_junit(std::ostream& out, const program_result& result);

// The verdict of a failed case, its first line; the key by which cases with
// the same fault are grouped.
std::string verdict_of(const case_result& r);

// Groups the failed cases by their verdict, in the order they came.
struct fault_group {
    const case_result* first;
    std::vector<const case_result*> others;
};
std::vector<fault_group> group_faults(const std::vector<case_result>& results);

// The details of a case: what was typed, the lines up to the first
// difference, the verdict, the note, the program's own error messages.
void write_details(std::ostream& out, const case_result& r, bool colour);

// Makes text safe inside XML or HTML.
std::string markup_escaped(const std::string& text);

}  // namespace check
