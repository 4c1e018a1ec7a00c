// The checker's report, in Italian: a line per case, what went wrong in each
// failing case, a summary; and the same results as JUnit XML.
#pragma once

#include "compare.hpp"

#include <ostream>
#include <string>
#include <vector>

namespace check {

struct case_result {
    std::string name;
    bool passed = false;
    allowances used;
    std::string input;     // what was fed to the program
    std::string expected;  // what the exercise writes, up to where it was compared
    comparison compared;   // what the program wrote, against `expected`
    std::string verdict;   // one line in Italian; empty when the case passed
    std::string played;    // a game as it was played, one turn a line
};

struct summary {
    std::string exercise;
    std::vector<case_result> results;
    std::vector<std::string> left_out;  // the cases of the 16-bit PC, which did not run
};

// Writes the report; `colour` adds terminal colours, `verbose` shows every
// case's dialogue, not only the failing ones'.
void write_report(std::ostream& out, const summary& summary, bool colour, bool verbose);

// Writes the results as JUnit XML.
void write_junit(std::ostream& out, const summary& summary);

}  // namespace check
