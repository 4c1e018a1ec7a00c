// The class's page: one self-contained HTML file a teacher keeps, with the
// class and the date, the table (each cell a link to that program's
// report), the faults the class shares, the programs too alike, the files
// not checked, and each student's reports, each fault once.
#include "class_facts.hpp"
#include "class_printers.hpp"
#include "printers.hpp"
#include "verdicts.hpp"

#include <algorithm>
#include <sstream>

namespace check {

namespace {

std::string html(const std::string& text) { return markup_escaped(text); }

// The place of a student in the class, from 1: their ids on the page, since
// a name may hold blanks, which an id may not.
std::string anchor(const class_result& result, const std::string& student)
{
    const auto at = std::find(result.students.begin(), result.students.end(), student);
    return "studente-" + std::to_string(at - result.students.begin() + 1);
}

std::string anchor(const class_result& result, const std::string& student, const std::string& exercise)
{
    return anchor(result, student) + "-" + exercise;
}

std::string link_to(const class_result& result, const std::string& student)
{
    return "<a href=\"#" + anchor(result, student) + "\">" + html(student) + "</a>";
}

// On a 1280-pixel screen and on an A4 sheet in landscape, the table of a
// class of 11 exercises fits: small type, narrow cells, a student's name
// and a cell's words wrapping.
constexpr const char* page_style = R"(
body { font: 1rem/1.5 system-ui, sans-serif; margin: 1rem 1.5rem; color: #111; background: #fff; }
h1 { font-size: 1.6rem; margin: 0.5rem 0; }
h3 { font-size: 1rem; margin: 1rem 0 0.25rem; }
section p { margin: 0.25rem 0; }
table { border-collapse: collapse; margin: 0.75rem 0; }
th, td { border: 1px solid #555; padding: 0.2rem 0.4rem; text-align: left; vertical-align: top; }
.classe { font-size: 0.875rem; }
.classe th[scope="row"] { max-width: 12rem; overflow-wrap: anywhere; }
thead th { background: #eee; }
td.ok { background: #e6f4e6; }
td.ko { background: #fbe9e9; }
td a { color: inherit; text-decoration-color: #888; }
.righe { font-size: 0.875rem; }
.righe td.n { text-align: right; color: #444; }
code, pre { font: 0.875rem/1.4 ui-monospace, monospace; }
pre { white-space: pre-wrap; overflow-wrap: anywhere; border-left: 3px solid #999; padding-left: 0.75rem; margin: 0.25rem 0 0.75rem; }
details { border-top: 1px solid #ccc; }
summary { cursor: pointer; font-weight: bold; font-size: 1.15rem; padding: 0.25rem 0; }
.sr-only { position: absolute; width: 1px; height: 1px; overflow: hidden; clip: rect(0 0 0 0); white-space: nowrap; }
@page { size: A4 landscape; margin: 12mm; }
@media print {
  body { margin: 0; font-size: 10pt; }
  .classe, .righe { font-size: 8pt; }
  th, td { padding: 0.15rem 0.3rem; }
  a { color: inherit; text-decoration: none; }
  td.ok, td.ko { background: none; }
  .classe, .coppia, section { break-inside: avoid; }
  h2, h3, summary, h2 + p { break-after: avoid; }
  details > summary { list-style: none; }
  details::details-content { content-visibility: visible; display: contents; }
}
)";

// Opens every student's reports before the page is printed, where a browser
// cannot show a folded one's content with CSS alone, and the student's
// reports that a link leads to.
constexpr const char* page_script = R"(
addEventListener('beforeprint', () => document.querySelectorAll('details').forEach((d) => { d.open = true; }));
const reveal = () => {
  const target = location.hash && document.getElementById(decodeURIComponent(location.hash.slice(1)));
  const folded = target && target.closest('details');
  if (folded) { folded.open = true; target.scrollIntoView(); }
};
addEventListener('hashchange', reveal);
reveal();
)";

void write_table(std::ostream& out, const class_result& result)
{
    out << "<table class=\"classe\">\n<caption class=\"sr-only\">Esercizi di ogni studente: «✓» tutti i casi "
           "superati, «7/9» 7 casi superati su 9, «—» programma non consegnato</caption>\n<thead><tr><th scope=\"col\">"
        << verdicts::student << "</th>";
    for (const std::string& exercise : result.exercises) out << "<th scope=\"col\">" << html(exercise) << "</th>";
    out << "</tr></thead>\n<tbody>\n";
    for (const std::string& student : result.students) {
        out << "<tr><th scope=\"row\">" << link_to(result, student) << "</th>";
        for (const std::string& exercise : result.exercises) {
            const class_entry* e = result.find(student, exercise);
            const std::string text = cell(e);
            if (e == nullptr || e->state == entry_state::missing) {
                out << "<td>" << html(text) << "<span class=\"sr-only\"> programma non consegnato</span></td>";
                continue;
            }
            const bool ok = all_passed(e);
            out << "<td class=\"" << (ok ? "ok" : "ko") << "\"><a href=\"#" << anchor(result, student, exercise)
                << "\">" << html(text) << (ok ? "<span class=\"sr-only\"> tutti superati</span>" : "") << "</a></td>";
        }
        out << "</tr>\n";
    }
    out << "</tbody>\n</table>\n";
}

void write_faults(std::ostream& out, const class_result& result)
{
    const std::vector<shared_fault> faults = shared_faults(result);
    if (faults.empty()) return;
    out << "<h2>Errori</h2>\n<ul>\n";
    for (const shared_fault& f : faults) {
        out << "<li>" << html(fault_line(f)) << "<br>";
        for (std::size_t i = 0; i < f.students.size(); ++i)
            out << (i == 0 ? "" : ", ") << link_to(result, f.students[i]);
        out << "</li>\n";
    }
    out << "</ul>\n";
}

// Each pair's unusual lines side by side, and what else the two share.
void write_pairs(std::ostream& out, const class_result& result)
{
    if (result.similar.empty()) return;
    out << "<h2>" << html(verdicts::similar_section) << "</h2>\n<p>" << html(verdicts::similar_explanation) << "</p>\n";
    for (const similar_pair& p : result.similar) {
        out << "<section class=\"coppia\">\n<h3>" << link_to(result, p.first) << " e " << link_to(result, p.second)
            << " (" << html(p.exercise) << ")</h3>\n";
        if (!p.lines.empty()) {
            out << "<table class=\"righe\">\n<caption class=\"sr-only\">" << html(verdicts::unusual_lines)
                << "</caption>\n<thead><tr><th scope=\"col\" colspan=\"2\">" << html(p.first)
                << "</th><th scope=\"col\" colspan=\"2\">" << html(p.second) << "</th></tr></thead>\n<tbody>\n";
            for (const line_pair& l : p.lines)
                out << "<tr><td class=\"n\">" << l.first_line << "</td><td><code>" << html(l.first_text)
                    << "</code></td><td class=\"n\">" << l.second_line << "</td><td><code>" << html(l.second_text)
                    << "</code></td></tr>\n";
            out << "</tbody>\n</table>\n";
        }
        std::vector<std::string> shared;
        for (const std::string& c : p.comments) shared.push_back(verdicts::same_comment(c));
        for (const std::string& t : p.texts) shared.push_back(verdicts::same_text(t));
        if (!p.names.empty()) shared.push_back(verdicts::same_names(p.names));
        if (!p.spacing.empty()) shared.push_back(verdicts::same_spacing(p.spacing));
        if (!shared.empty()) out << "<ul>\n";
        for (const std::string& s : shared) out << "<li>" << html(s) << "</li>\n";
        if (!shared.empty()) out << "</ul>\n";
        out << "</section>\n";
    }
}

void write_notices(std::ostream& out, const class_result& result)
{
    if (result.notices.empty()) return;
    out << "<h2>" << html(verdicts::not_checked_heading) << "</h2>\n<ul>\n";
    for (const class_notice& n : result.notices) out << "<li>" << html(notice_line(n)) << "</li>\n";
    out << "</ul>\n";
}

// One program's report: each fault once, with the cases it was found in
// and the first of them in full; then the tally and the allowances.
void write_program(std::ostream& out, const class_result& result, const class_entry& e)
{
    out << "<section id=\"" << anchor(result, e.student, e.exercise) << "\">\n<h3>" << html(e.student) << ", "
        << html(e.exercise) << ": " << html(cell(&e)) << "</h3>\n";
    if (e.state != entry_state::checked) {
        std::ostringstream text;
        write_not_checked(text, e);
        out << "<pre>" << html(text.str()) << "</pre>\n</section>\n";
        return;
    }
    out << "<p>" << verdicts::program << " " << html(e.program) << "</p>\n";
    const std::vector<fault_group> groups = group_faults(e.result.results);
    if (!groups.empty()) out << "<ul>\n";
    for (const fault_group& g : groups) {
        std::string cases = g.first->name;
        for (const case_result* other : g.others) cases += ", " + other->name;
        std::ostringstream details;
        write_details(details, *g.first, false);
        out << "<li><strong>" << html(verdict_of(*g.first)) << "</strong><br>"
            << html(verdicts::cases_with(cases, 1 + g.others.size())) << "\n<pre>" << html(details.str())
            << "</pre></li>\n";
    }
    if (!groups.empty()) out << "</ul>\n";
    allowances used;
    std::size_t passed = 0;
    for (const case_result& r : e.result.results) {
        used.add(r.used);
        passed += r.passed ? 1 : 0;
    }
    out << "<p>" << html(verdicts::tally(passed, e.result.results.size()));
    if (!e.result.left_out.empty()) out << "; " << html(verdicts::left_out(e.result.left_out.size(), true));
    if (used.any()) out << "<br>" << verdicts::accepted << ": " << html(verdicts::allowed(used));
    out << "</p>\n</section>\n";
}

}  // namespace

void write_class_html(std::ostream& out, const class_result& result)
{
    const std::string day = verdicts::date(result.date);
    const std::string heading = verdicts::class_heading(result.name) + (day.empty() ? "" : ", " + day);
    out << "<!doctype html>\n<html lang=\"it\">\n<head>\n<meta charset=\"utf-8\">\n"
        << "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" << html(heading)
        << " — quaderno-check</title>\n<style>" << page_style << "</style>\n</head>\n<body>\n<main>\n<h1>"
        << html(heading)
        << "</h1>\n<p>quaderno-check: " << html(verdicts::class_summary(passed_programs(result), programs(result)))
        << "</p>\n";
    write_table(out, result);
    write_faults(out, result);
    write_pairs(out, result);
    write_notices(out, result);
    out << "<h2>Resoconto di ogni studente</h2>\n";
    for (const std::string& student : result.students) {
        out << "<details id=\"" << anchor(result, student) << "\">\n<summary>" << html(student) << "</summary>\n";
        for (const std::string& exercise : result.exercises) {
            const class_entry* e = result.find(student, exercise);
            if (e != nullptr && e->state != entry_state::missing) write_program(out, result, *e);
        }
        out << "</details>\n";
    }
    out << "</main>\n<script>" << page_script << "</script>\n</body>\n</html>\n";
}

}  // namespace check
