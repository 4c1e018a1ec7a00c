// The report and the JUnit XML.
#include "printers.hpp"
#include "verdicts.hpp"

#include <algorithm>
#include <sstream>

namespace check {

namespace {

// Wraps text in an ANSI SGR escape with the given code and a reset after it; with `colour` false
// the text comes back unchanged. For example, paint("✗", red) gives "\x1b[31m✗\x1b[0m".
struct painter {
    bool colour;
    std::string operator()(const std::string& text, const char* code) const
    {
        return colour ? "\x1b[" + std::string(code) + "m" + text + "\x1b[0m" : text;
    }
};

// SGR codes for painter: the first two are foreground colours, the others bold and dim weight.
constexpr const char* green = "32";
constexpr const char* red = "31";
constexpr const char* bold = "1";
constexpr const char* dim = "2";

// Returns the lines of `text` up to line `last` (counting from 1), each with
// its line break.
std::vector<std::string> lines_until(const std::string& text, std::size_t last)
{
    std::vector<std::string> lines = lines_of(text);
    // A `last` of every_line (npos) is never exceeded, so nothing is cut. With last = 3 and five
    // lines, the first three are kept.
    if (lines.size() > last) lines.resize(last);
    return lines;
}

// Passed as `last` to lines_until to keep every line.
constexpr std::size_t every_line = std::string::npos;

// The most of a line that the report shows.
constexpr std::size_t longest_line = 200;

// The most lines of the program's error messages that the report shows.
constexpr std::size_t error_lines = 5;

// Shows a line of output, its end marked when it has no line break, and
// cut short when it is too long to read.
std::string shown(const std::string& line)
{
    // A line over 200 bytes shows its first 200, an ellipsis and its full length as
    // verdicts::characters words it. For a 250-byte line that is 200 bytes, "… (",
    // characters(250), ")". No ⌁ mark is added in that case.
    if (line.size() > longest_line)
        return visible(line.substr(0, longest_line)) + "… (" + verdicts::characters(line.size()) + ")";
    // Only a last line written without a line break lacks '\n', so ⌁ marks output that stopped
    // mid-line.
    return visible(line) + (line.ends_with('\n') ? "" : "⌁");
}

void write_input(std::ostream& out, const std::string& input)
{
    out << "    " << verdicts::input << ":\n";
    for (const std::string& line : lines_until(input, every_line)) out << "      " << visible(line) << "\n";
    // Empty input yields no lines, so the loop writes nothing and this line says that nothing was
    // typed.
    if (input.empty()) out << "      " << verdicts::nothing_typed << "\n";
}

void write_dialogue(std::ostream& out, const case_result& r)
{
    write_input(out, r.input);
    out << "    " << verdicts::output << ":\n";
    for (const std::string& line : lines_until(r.received, every_line)) out << "      " << shown(line) << "\n";
}

// Writes the expected and the received lines one under the other up to the
// first difference, and where it is; for a program that stopped short, all
// it wrote.
void write_difference(std::ostream& out, const case_result& r, const painter& paint)
{
    const difference& d = r.failure.first;
    const bool differs = r.failure.kind == fault_kind::differs;
    // For differing texts, both sides are cut at the differing line; for any other fault,
    // everything both sides wrote is listed.
    const std::size_t line = differs ? d.line : every_line;
    const std::vector<std::string> wanted = lines_until(r.expected, line);
    const std::vector<std::string> got = lines_until(r.received, line);
    const std::string expected_label = std::string(verdicts::expected) + "  ";
    const std::string received_label = verdicts::received;
    out << "    " << verdicts::output << " (" << verdicts::output_key << "):\n";
    // Runs to the longer side; the shorter one shows a dimmed verdicts::nothing for each line it
    // lacks.
    for (std::size_t i = 0; i < std::max(wanted.size(), got.size()); ++i) {
        const std::string number = std::to_string(i + 1);
        out << "      " << expected_label << " " << number << " │ "
            << (i < wanted.size() ? shown(wanted[i]) : paint(verdicts::nothing, dim)) << "\n";
        out << "      " << received_label << " " << number << " │ "
            << (i < got.size() ? shown(got[i]) : paint(verdicts::nothing, dim)) << "\n";
    }
    if (!differs) return;
    // d.at is the byte offset of the difference in `expected` and d.column counts from 1, so this
    // is where its line starts. For at = 10 and column = 4, line_start is 7 and `before` holds 3
    // bytes.
    const std::size_t line_start = d.at - (d.column - 1);
    const std::string before = visible(r.expected.substr(line_start, d.column - 1));
    // The caret's indent adds the line number's digits and the displayed width of the text before
    // the difference to a fixed 12 columns.
    out << "      " << std::string(12 + std::to_string(d.line).size() + width(before), ' ') << paint("^", red) << "\n";
    out << "    " << verdicts::where(d) << "\n";
}

void write_errors(std::ostream& out, const std::string& errors)
{
    if (errors.empty()) return;
    out << "    " << verdicts::errors << ":\n";
    const std::vector<std::string> lines = lines_until(errors, error_lines);
    for (const std::string& line : lines) {
        std::string text = line;
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        out << "      " << visible(text) << "\n";
    }
    // Asks for one line more than is shown; if it exists, an ellipsis says the messages go on. For
    // seven lines, five are written, then "…".
    if (lines_until(errors, error_lines + 1).size() > error_lines) out << "      …\n";
}

void write_case(std::ostream& out, const case_result& r, const painter& paint)
{
    // A game shows its transcript, a passing case its whole dialogue, and a failing case only its
    // input, because the difference follows.
    if (!r.played.empty())
        out << "    " << verdicts::game << ":\n" << r.played;
    else if (r.passed)
        write_dialogue(out, r);
    else
        write_input(out, r.input);
    // A game that failed on a text, rather than on how it went, shows the difference.
    if (!r.passed && (r.played.empty() || !r.expected.empty())) write_difference(out, r, paint);
    // A passing case has no verdict, note or error messages to show.
    if (r.passed) return;
    out << "    " << paint("⇒ " + verdicts::verdict(r.failure), bold) << "\n";
    if (!r.note.empty()) out << "    " << verdicts::note << ": " << r.note << "\n";
    write_errors(out, r.errors);
}

std::string names(const std::vector<const case_result*>& cases)
{
    std::string text;
    // Joins the names with ", ", putting none before the first.
    for (const case_result* r : cases) text += (text.empty() ? "" : ", ") + r->name;
    return text;
}

}  // namespace

std::string verdict_of(const case_result& r) { return verdicts::verdict(r.failure); }

std::vector<fault_group> group_faults(const std::vector<case_result>& results)
{
    std::vector<fault_group> groups;
    for (const case_result& r : results) {
        if (r.passed) continue;
        // Groups keep the order of their first case; a later failure whose verdict text matches an
        // existing group's first case joins that group's `others`.
        const auto same = std::find_if(groups.begin(), groups.end(),
                                       [&](const fault_group& g) { return verdict_of(*g.first) == verdict_of(r); });
        if (same == groups.end())
            groups.push_back({&r, {}});
        else
            same->others.push_back(&r);
    }
    return groups;
}

void write_details(std::ostream& out, const case_result& r, bool colour) { write_case(out, r, painter{colour}); }

void write_report(std::ostream& out, const program_result& result, bool colour, bool verbose, bool command_line)
{
    const painter paint{colour};
    out << "quaderno-check: " << verdicts::exercise << " " << result.exercise << ", " << verdicts::program << " "
        << result.program << "\n";
    const std::vector<fault_group> groups = group_faults(result.results);
    // Sums the allowances of every case, passed or not, for the closing line.
    allowances used;
    std::size_t passed = 0;
    for (const case_result& r : result.results) {
        used.add(r.used);
        if (r.passed) ++passed;
        const auto group =
            std::find_if(groups.begin(), groups.end(), [&](const fault_group& g) { return g.first == &r; });
        // A failed case that did not open a group is a repeat of an earlier fault; only `verbose`
        // shows it.
        const bool repeat = !r.passed && group == groups.end();
        if (repeat && !verbose) continue;
        out << (r.passed ? paint("✓", green) : paint("✗", red)) << " " << r.name << "\n";
        if (!r.passed || verbose) write_case(out, r, paint);
        // Under a group's first case, names the other cases with the same verdict, which were
        // skipped above.
        if (group != groups.end() && !group->others.empty() && !verbose)
            out << "    " << verdicts::same_fault_in << ": " << names(group->others) << "\n";
    }
    const std::string tally = verdicts::tally(passed, result.results.size());
    // The tally is green only when every case passed; with no cases, 0 equals 0, so it is green.
    out << "\n" << paint(tally, passed == result.results.size() ? green : red);
    // Left-out cases did not run and do not count in the tally.
    if (!result.left_out.empty()) out << "; " << verdicts::left_out(result.left_out.size(), command_line);
    out << "\n";
    if (used.any()) out << paint(std::string(verdicts::accepted) + ": " + verdicts::allowed(used), dim) << "\n";
}

std::string markup_escaped(const std::string& text)
{
    std::string out;
    // Escapes the four characters listed and copies every other byte unchanged; the output puts
    // escaped text only inside double-quoted attributes and element content.
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

void write_junit(std::ostream& out, const program_result& result)
{
    // Failures are the cases that ran and did not pass; left-out cases are counted apart as
    // skipped.
    const auto failures =
        std::count_if(result.results.begin(), result.results.end(), [](const case_result& r) { return !r.passed; });
    const std::string suite = markup_escaped(result.exercise);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<testsuites name=\"" << markup_escaped(result.program) << "\">\n"
        << "  <testsuite name=\"" << suite << "\" tests=\"" << result.results.size() + result.left_out.size()
        << "\" failures=\"" << failures << "\" skipped=\"" << result.left_out.size() << "\">\n"
        << "    <properties>\n      <property name=\"" << verdicts::program << "\" value=\""
        << markup_escaped(result.program) << "\"/>\n    </properties>\n";
    for (const case_result& r : result.results) {
        out << "    <testcase classname=\"" << suite << "\" name=\"" << markup_escaped(r.name) << "\"";
        if (r.passed) {
            out << "/>\n";
            continue;
        }
        // The details are written without colour, so no escape codes reach the XML, then escaped
        // as the failure's text.
        std::ostringstream details;
        write_details(details, r, false);
        out << ">\n      <failure message=\"" << markup_escaped(verdict_of(r)) << "\">" << markup_escaped(details.str())
            << "</failure>\n    </testcase>\n";
    }
    // Each left-out case becomes a test case with a skipped element carrying the same fixed
    // message.
    for (const std::string& name : result.left_out)
        out << "    <testcase classname=\"" << suite << "\" name=\"" << markup_escaped(name)
            << "\">\n      <skipped message=\"" << verdicts::skipped_16_bit << "\"/>\n    </testcase>\n";
    out << "  </testsuite>\n</testsuites>\n";
}

}  // namespace check
