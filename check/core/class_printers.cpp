// The class's table, its shared faults, its pairs and its notices on a
// terminal, and its CSV; its page is class_page.cpp.
#include "class_printers.hpp"

#include "class_facts.hpp"
#include "printers.hpp"
#include "verdicts.hpp"

#include <algorithm>
#include <sstream>

namespace check {

namespace {

// The most lines of the compiler's messages that are shown.
constexpr std::size_t compiler_lines = 8;

// The blanks that fill `text` to `to` columns.
std::string filling(const std::string& text, std::size_t to)
{
    return std::string(to - std::min(to, width(text)), ' ');
}

std::string padded(const std::string& text, std::size_t to) { return text + filling(text, to); }

// The most line pairs of a pair of programs shown on a terminal; the page shows them all.
constexpr std::size_t shown_line_pairs = 4;

// A pair of programs too alike: its heading, its shared unusual lines one
// above the other (as the report shows a case's expected and received
// lines), and what else the two share.
void write_pair(std::ostream& out, const similar_pair& p)
{
    out << verdicts::pair_heading(p) << "\n";
    if (!p.lines.empty()) out << "  " << verdicts::unusual_lines << ":\n";
    const std::size_t names = std::max(width(p.first), width(p.second));
    std::size_t digits = 1;
    for (const line_pair& l : p.lines)
        digits = std::max({digits, std::to_string(l.first_line).size(), std::to_string(l.second_line).size()});
    const auto line = [&](const std::string& student, std::size_t number, const std::string& text) {
        const std::string n = std::to_string(number);
        out << "    " << padded(student, names) << " " << std::string(digits - n.size(), ' ') << n << " │ " << text
            << "\n";
    };
    for (std::size_t i = 0; i < std::min(p.lines.size(), shown_line_pairs); ++i) {
        line(p.first, p.lines[i].first_line, p.lines[i].first_text);
        line(p.second, p.lines[i].second_line, p.lines[i].second_text);
    }
    if (p.lines.size() > shown_line_pairs)
        out << "    " << verdicts::more_lines(p.lines.size() - shown_line_pairs) << "\n";
    for (const std::string& c : p.comments) out << "  " << verdicts::same_comment(c) << "\n";
    for (const std::string& t : p.texts) out << "  " << verdicts::same_text(t) << "\n";
    if (!p.names.empty()) out << "  " << verdicts::same_names(p.names) << "\n";
    if (!p.spacing.empty()) out << "  " << verdicts::same_spacing(p.spacing) << "\n";
}

std::string csv_field(const std::string& text)
{
    if (text.find_first_of(";\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

// The report of one program, as the command line writes it.
std::string report_of(const class_entry& e)
{
    std::ostringstream out;
    if (e.state == entry_state::checked)
        write_report(out, e.result, false, false);
    else
        write_not_checked(out, e);
    return out.str();
}

}  // namespace

void write_not_checked(std::ostream& out, const class_entry& e)
{
    out << "quaderno-check: " << verdicts::exercise << " " << e.exercise << ", " << verdicts::program << " "
        << e.program << "\n";
    if (e.state == entry_state::not_compiled) {
        out << verdicts::not_compiled(e.program) << ":\n";
        const std::vector<std::string> lines = lines_of(e.messages);
        for (std::size_t i = 0; i < std::min(lines.size(), compiler_lines); ++i) {
            std::string line = lines[i];
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
            out << "    " << line << "\n";
        }
        if (lines.size() > compiler_lines) out << "    …\n";
        for (const std::string& line : verdicts::link_explanations(e.messages)) out << "    ⇒ " << line << "\n";
    } else if (e.state == entry_state::not_started) {
        out << "impossibile avviare " << e.program << ": " << e.messages << "\n";
    }
}

void write_class_report(std::ostream& out, const class_result& result, bool colour, bool verbose)
{
    std::size_t first = width(verdicts::student);
    for (const std::string& s : result.students) first = std::max(first, width(s));
    std::vector<std::size_t> widths;
    for (const std::string& exercise : result.exercises) {
        std::size_t w = std::max(width(exercise), width(verdicts::does_not_compile));
        widths.push_back(w);
    }
    // The blanks that fill a cell to its column's width; none after the
    // last, so that no row ends in blanks.
    const auto filler = [&](const std::string& text, std::size_t i) {
        return i + 1 == widths.size() ? std::string() : filling(text, widths[i]);
    };
    out << padded(verdicts::student, first);
    for (std::size_t i = 0; i < result.exercises.size(); ++i)
        out << "  " << result.exercises[i] << filler(result.exercises[i], i);
    out << "\n";
    for (const std::string& student : result.students) {
        out << padded(student, first);
        for (std::size_t i = 0; i < result.exercises.size(); ++i) {
            const std::string text = cell(result.find(student, result.exercises[i]));
            const char* code = text == "✓" ? "\x1b[32m" : "\x1b[31m";
            out << "  " << (colour ? code + text + "\x1b[0m" : text) << filler(text, i);
        }
        out << "\n";
    }
    const std::vector<shared_fault> faults = shared_faults(result);
    if (!faults.empty()) out << "\n";
    for (const shared_fault& f : faults) out << fault_line(f) << "\n";
    for (const similar_pair& p : result.similar) {
        out << "\n";
        write_pair(out, p);
    }
    if (!result.notices.empty()) out << "\n" << verdicts::not_checked_heading << ":\n";
    for (const class_notice& n : result.notices) out << "  " << notice_line(n) << "\n";
    out << "\n" << verdicts::class_summary(passed_programs(result), programs(result)) << "\n";
    if (!verbose) return;
    for (const class_entry& e : result.entries)
        if (e.state != entry_state::missing) out << "\n" << e.student << "\n" << report_of(e);
}

void write_class_csv(std::ostream& out, const class_result& result)
{
    out << "\xEF\xBB\xBF" << csv_field(verdicts::student);
    for (const std::string& exercise : result.exercises) out << ";" << csv_field(exercise);
    out << "\r\n";
    for (const std::string& student : result.students) {
        out << csv_field(student);
        for (const std::string& exercise : result.exercises) {
            const class_entry* e = result.find(student, exercise);
            // A spreadsheet would read "7/9" as a date: the cases read "7 su 9".
            const std::string text = all_passed(e) ? "tutti superati" : cell(e, " su ");
            out << ";" << csv_field(text == verdicts::missing ? "non consegnato" : text);
        }
        out << "\r\n";
    }
    // The pairs too alike, as a second table after a blank row.
    if (result.similar.empty()) return;
    out << "\r\n"
        << csv_field(verdicts::similar_heading) << "\r\n"
        << "esercizio;" << verdicts::student << ";" << verdicts::student << ";in comune\r\n";
    for (const similar_pair& p : result.similar)
        out << csv_field(p.exercise) << ";" << csv_field(p.first) << ";" << csv_field(p.second) << ";"
            << csv_field(verdicts::pair_summary(p)) << "\r\n";
}

}  // namespace check
