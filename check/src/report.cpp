// The report and the JUnit XML.
#include "report.hpp"

#include <algorithm>
#include <sstream>

namespace check {

namespace {

struct painter {
    bool colour;
    std::string operator()(const std::string& text, const char* code) const
    {
        return colour ? "\x1b[" + std::string(code) + "m" + text + "\x1b[0m" : text;
    }
};

constexpr const char* green = "32";
constexpr const char* red = "31";
constexpr const char* bold = "1";
constexpr const char* dim = "2";

// Returns how many characters the UTF-8 text shows.
std::size_t width(const std::string& text)
{
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Returns the lines of `text` up to line `last` (counting from 1), each with
// its line break.
std::vector<std::string> lines_until(const std::string& text, std::size_t last)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (lines.size() < last && start < text.size()) {
        const std::size_t end = text.find('\n', start);
        const std::size_t next = end == std::string::npos ? text.size() : end + 1;
        lines.push_back(text.substr(start, next - start));
        start = next;
    }
    return lines;
}

std::string allowed(const allowances& used)
{
    std::string text;
    if (used.utf8) text = "lettere accentate in UTF-8";
    if (used.crlf) text += (text.empty() ? "" : ", ") + std::string("a capo CR LF");
    return text;
}

// The most of a line that the report shows.
constexpr std::size_t longest_line = 200;

// Shows a line of output, its end marked when it has no line break, and
// cut short when it is too long to read.
std::string shown(const std::string& line)
{
    if (line.size() > longest_line)
        return visible(line.substr(0, longest_line)) + "… (" + std::to_string(line.size()) + " caratteri)";
    return visible(line) + (line.ends_with('\n') ? "" : "⌁");
}

constexpr std::size_t every_line = std::string::npos;

void write_input(std::ostream& out, const std::string& input)
{
    out << "    dati in ingresso:\n";
    for (const std::string& line : lines_until(input, every_line)) out << "      " << visible(line) << "\n";
    if (input.empty()) out << "      (nessuno)\n";
}

// Writes a passing case's dialogue: what was fed, and what came back.
void write_dialogue(std::ostream& out, const case_result& r)
{
    write_input(out, r.input);
    out << "    uscita:\n";
    for (const std::string& line : lines_until(r.compared.received, every_line)) out << "      " << shown(line) << "\n";
}

// Writes the input, then the expected and the received lines one under the
// other up to the first difference, and where it is.
void write_difference(std::ostream& out, const case_result& r, const painter& paint)
{
    // A game shows what was answered in its dialogue.
    if (r.played.empty()) write_input(out, r.input);
    const std::string& expected = r.expected;
    const std::string& received = r.compared.received;
    const std::size_t at = std::min(r.compared.at, expected.size());
    const std::size_t line = static_cast<std::size_t>(std::count(
                                 expected.begin(), expected.begin() + static_cast<std::ptrdiff_t>(at), '\n')) +
                             1;
    const std::vector<std::string> wanted = lines_until(expected, line);
    const std::vector<std::string> got = lines_until(received, line);
    out << "    uscita ("
        << "↵ a capo, · spazio alla fine della riga, ⌁ fine senza a capo):\n";
    for (std::size_t i = 0; i < std::max(wanted.size(), got.size()); ++i) {
        const std::string number = std::to_string(i + 1);
        out << "      atteso   " << number << " │ " << (i < wanted.size() ? shown(wanted[i]) : paint("(niente)", dim))
            << "\n";
        out << "      ricevuto " << number << " │ " << (i < got.size() ? shown(got[i]) : paint("(niente)", dim))
            << "\n";
    }
    const std::size_t line_start = expected.rfind('\n', at == 0 ? 0 : at - 1);
    const std::size_t first = line_start == std::string::npos || at == 0 ? 0 : line_start + 1;
    const std::size_t column = at - first + 1;
    const std::string before = visible(expected.substr(first, column - 1));
    out << "      " << std::string(12 + std::to_string(line).size() + width(before), ' ') << paint("^", red) << "\n";
    out << "    prima differenza: riga " << line << ", colonna " << column << "\n";
}

std::string xml_escaped(const std::string& text)
{
    std::string out;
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

void write_details(std::ostream& out, const case_result& r, const painter& paint)
{
    if (!r.played.empty())
        out << "    partita:\n" << r.played;
    else if (r.passed)
        write_dialogue(out, r);
    // A game that failed on a text, rather than on how it went, shows the difference.
    if (!r.passed && (r.played.empty() || !r.expected.empty())) write_difference(out, r, paint);
    if (!r.passed) out << "    " << paint("⇒ " + r.verdict, bold) << "\n";
}

}  // namespace

void write_report(std::ostream& out, const summary& summary, bool colour, bool verbose)
{
    const painter paint{colour};
    int passed = 0;
    out << "quaderno-check: " << summary.exercise << "\n";
    for (const case_result& r : summary.results) {
        if (r.passed) ++passed;
        out << (r.passed ? paint("✓", green) : paint("✗", red)) << " " << r.name;
        if (const std::string allowance = allowed(r.compared.used); !allowance.empty())
            out << paint(" (ammesso: " + allowance + ")", dim);
        out << "\n";
        if (!r.passed || verbose) write_details(out, r, paint);
    }
    const auto total = summary.results.size();
    const std::string tally = std::to_string(passed) + (total == 1 ? " caso su " : " casi su ") +
                              std::to_string(total) + (total == 1 ? " superato" : " superati");
    out << "\n" << paint(tally, passed == static_cast<int>(total) ? green : red);
    if (const auto left_out = summary.left_out.size(); left_out > 0)
        out << "; " << left_out << (left_out == 1 ? " caso dipende" : " casi dipendono")
            << " dall'aritmetica del PC a 16 bit e non " << (left_out == 1 ? "è stato provato" : "sono stati provati")
            << " (--all per provarli)";
    out << "\n";
}

void write_junit(std::ostream& out, const summary& summary)
{
    const auto failures =
        std::count_if(summary.results.begin(), summary.results.end(), [](const case_result& r) { return !r.passed; });
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<testsuites>\n"
        << "  <testsuite name=\"" << xml_escaped(summary.exercise) << "\" tests=\""
        << summary.results.size() + summary.left_out.size() << "\" failures=\"" << failures << "\" skipped=\""
        << summary.left_out.size() << "\">\n";
    const painter plain{false};
    for (const case_result& r : summary.results) {
        out << "    <testcase classname=\"" << xml_escaped(summary.exercise) << "\" name=\"" << xml_escaped(r.name)
            << "\"";
        if (r.passed) {
            out << "/>\n";
            continue;
        }
        std::ostringstream details;
        write_details(details, r, plain);
        out << ">\n      <failure message=\"" << xml_escaped(r.verdict) << "\">" << xml_escaped(details.str())
            << "</failure>\n    </testcase>\n";
    }
    for (const std::string& name : summary.left_out)
        out << "    <testcase classname=\"" << xml_escaped(summary.exercise) << "\" name=\"" << xml_escaped(name)
            << "\">\n      <skipped message=\"dipende dall'aritmetica del PC a 16 bit (--all per provarlo)\"/>\n"
            << "    </testcase>\n";
    out << "  </testsuite>\n</testsuites>\n";
}

}  // namespace check
