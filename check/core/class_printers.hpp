// The printers of a class's results: the table and the faults common to the
// class on a terminal, one self-contained HTML page, and CSV for a
// spreadsheet.
#pragma once

#include "classroom.hpp"

#include <ostream>

namespace check {

// Writes a program that could not be checked: its C source does not compile
// (with the compiler's first messages), or it cannot start.
void write_not_checked(std::ostream& out, const class_entry& entry);

// Writes the table (a row per student, a column per exercise), the faults
// that several students share, and a summary; `verbose` adds each
// student's reports.
void write_class_report(std::ostream& out, const class_result& result, bool colour, bool verbose);

// Writes one HTML page with no outside resources: the table, the shared
// faults and each student's reports folded under their name.
void write_class_html(std::ostream& out, const class_result& result);

// Writes the table as CSV that a spreadsheet set for Italy opens as it is:
// UTF-8 with a byte-order mark, ";" between fields, CR LF line ends.
void write_class_csv(std::ostream& out, const class_result& result);

}  // namespace check
