// The class's table, its shared faults, its page and its CSV.
#include "class_printers.hpp"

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

std::size_t passed_cases(const program_result& r)
{
    return static_cast<std::size_t>(
        std::count_if(r.results.begin(), r.results.end(), [](const case_result& c) { return c.passed; }));
}

// A cell of the table: "✓", "7/9", "non compila", "—".
std::string cell(const class_entry* e, const char* of = "/")
{
    if (e == nullptr || e->state == entry_state::missing) return verdicts::missing;
    if (e->state == entry_state::not_compiled) return verdicts::does_not_compile;
    if (e->state == entry_state::not_started) return verdicts::does_not_start;
    if (e->result.passed()) return "✓";
    return std::to_string(passed_cases(e->result)) + of + std::to_string(e->result.results.size());
}

// A fault that several students share: how many, and in which exercise.
struct shared_fault {
    std::string verdict;
    std::string exercise;
    std::vector<std::string> students;
};

std::vector<shared_fault> shared_faults(const class_result& result)
{
    std::vector<shared_fault> faults;
    const auto add = [&](const class_entry& e, const std::string& verdict) {
        auto same = std::find_if(faults.begin(), faults.end(), [&](const shared_fault& f) {
            return f.verdict == verdict && f.exercise == e.exercise;
        });
        if (same == faults.end()) same = faults.insert(faults.end(), {verdict, e.exercise, {}});
        same->students.push_back(e.student);
    };
    for (const class_entry& e : result.entries) {
        if (e.state == entry_state::not_compiled) add(e, "il programma non compila");
        if (e.state == entry_state::not_started) add(e, "il programma non si avvia");
        if (e.state != entry_state::checked) continue;
        for (const fault_group& g : group_faults(e.result.results)) add(e, verdict_of(*g.first));
    }
    std::stable_sort(faults.begin(), faults.end(), [](const shared_fault& a, const shared_fault& b) {
        return a.students.size() > b.students.size();
    });
    return faults;
}

std::string fault_line(const shared_fault& f)
{
    return verdicts::students_with(f.students.size()) + ": " + f.verdict + " (" + f.exercise + ")";
}

std::size_t programs(const class_result& result)
{
    return static_cast<std::size_t>(
        std::count_if(result.entries.begin(), result.entries.end(),
                      [](const class_entry& e) { return e.state != entry_state::missing; }));
}

std::size_t passed_programs(const class_result& result)
{
    return static_cast<std::size_t>(
        std::count_if(result.entries.begin(), result.entries.end(),
                      [](const class_entry& e) { return e.state == entry_state::checked && e.result.passed(); }));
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

std::string html(const std::string& text) { return markup_escaped(text); }

// The id of a student's reports on the page: by their place in the class,
// since a folder's name may hold blanks, which an id may not.
std::string anchor(const class_result& result, const std::string& student)
{
    const auto at = std::find(result.students.begin(), result.students.end(), student);
    return "studente-" + std::to_string(at - result.students.begin() + 1);
}

std::string link_to(const class_result& result, const std::string& student)
{
    return "<a href=\"#" + anchor(result, student) + "\">" + html(student) + "</a>";
}

constexpr const char* page_style = R"(
body { font: 1rem/1.5 system-ui, sans-serif; margin: 1.5rem; color: #111; background: #fff; }
table { border-collapse: collapse; margin: 1rem 0; }
th, td { border: 1px solid #555; padding: 0.25rem 0.75rem; text-align: left; }
thead th { background: #eee; }
td.ok { background: #e6f4e6; }
td.ko { background: #fbe9e9; }
pre { white-space: pre-wrap; font: 0.9rem/1.4 ui-monospace, monospace; border-left: 3px solid #999; padding-left: 0.75rem; }
summary { cursor: pointer; font-weight: bold; padding: 0.25rem 0; }
.sr-only { position: absolute; width: 1px; height: 1px; overflow: hidden; clip: rect(0 0 0 0); white-space: nowrap; }
@media print { details > summary { list-style: none; } details::details-content { content-visibility: visible; display: contents; } td.ok, td.ko { background: none; } }
)";

// Opens every student's reports before the page is printed, where a browser
// cannot show a folded one's content with CSS alone.
constexpr const char* page_script =
    "addEventListener('beforeprint', () => document.querySelectorAll('details').forEach((d) => { d.open = true; }));";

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
    out << "\n" << verdicts::class_summary(passed_programs(result), programs(result)) << "\n";
    if (!verbose) return;
    for (const class_entry& e : result.entries)
        if (e.state != entry_state::missing) out << "\n" << e.student << "\n" << report_of(e);
}

void write_class_html(std::ostream& out, const class_result& result)
{
    out << "<!doctype html>\n<html lang=\"it\">\n<head>\n<meta charset=\"utf-8\">\n"
        << "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
        << "<title>quaderno-check: risultati della classe</title>\n<style>" << page_style
        << "</style>\n</head>\n<body>\n<main>\n"
        << "<h1>quaderno-check: risultati della classe</h1>\n<p>"
        << html(verdicts::class_summary(passed_programs(result), programs(result))) << "</p>\n"
        << "<table>\n<caption class=\"sr-only\">Esercizi di ogni studente: «✓» tutti i casi superati, "
           "«7/9» 7 casi superati su 9, «—» programma non consegnato</caption>\n<thead><tr><th scope=\"col\">"
        << verdicts::student << "</th>";
    for (const std::string& exercise : result.exercises) out << "<th scope=\"col\">" << html(exercise) << "</th>";
    out << "</tr></thead>\n<tbody>\n";
    for (const std::string& student : result.students) {
        out << "<tr><th scope=\"row\">" << link_to(result, student) << "</th>";
        for (const std::string& exercise : result.exercises) {
            const class_entry* e = result.find(student, exercise);
            const std::string text = cell(e);
            const bool ok = text == "✓";
            const bool missing = e == nullptr || e->state == entry_state::missing;
            out << "<td" << (missing ? "" : ok ? " class=\"ok\"" : " class=\"ko\"") << ">" << html(text);
            if (ok) out << "<span class=\"sr-only\"> tutti superati</span>";
            if (missing) out << "<span class=\"sr-only\"> programma non consegnato</span>";
            out << "</td>";
        }
        out << "</tr>\n";
    }
    out << "</tbody>\n</table>\n";
    const std::vector<shared_fault> faults = shared_faults(result);
    if (!faults.empty()) {
        out << "<h2>Errori</h2>\n<ul>\n";
        for (const shared_fault& f : faults) {
            out << "<li>" << html(fault_line(f)) << "<br>";
            for (std::size_t i = 0; i < f.students.size(); ++i)
                out << (i == 0 ? "" : ", ") << link_to(result, f.students[i]);
            out << "</li>\n";
        }
        out << "</ul>\n";
    }
    out << "<h2>Resoconto di ogni studente</h2>\n";
    for (const std::string& student : result.students) {
        out << "<details id=\"" << anchor(result, student) << "\">\n<summary>" << html(student) << "</summary>\n";
        for (const std::string& exercise : result.exercises) {
            const class_entry* e = result.find(student, exercise);
            if (e == nullptr || e->state == entry_state::missing) continue;
            out << "<pre>" << html(report_of(*e)) << "</pre>\n";
        }
        out << "</details>\n";
    }
    out << "</main>\n<script>" << page_script << "</script>\n</body>\n</html>\n";
}

void write_class_csv(std::ostream& out, const class_result& result)
{
    // A spreadsheet would read "7/9" as a date: the cases read "7 su 9".
    const auto field = [](const std::string& text) {
        if (text.find_first_of(";\"\r\n") == std::string::npos) return text;
        std::string quoted = "\"";
        for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
        return quoted + "\"";
    };
    out << "\xEF\xBB\xBF" << field(verdicts::student);
    for (const std::string& exercise : result.exercises) out << ";" << field(exercise);
    out << "\r\n";
    for (const std::string& student : result.students) {
        out << field(student);
        for (const std::string& exercise : result.exercises) {
            const class_entry* e = result.find(student, exercise);
            const bool passed = e != nullptr && e->state == entry_state::checked && e->result.passed();
            const std::string text = passed ? "tutti superati" : cell(e, " su ");
            out << ";" << field(text == verdicts::missing ? "non consegnato" : text);
        }
        out << "\r\n";
    }
}

}  // namespace check
