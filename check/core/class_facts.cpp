// What the class's printers show alike (class_facts.hpp).
#include "class_facts.hpp"

#include "printers.hpp"
#include "verdicts.hpp"

#include <algorithm>

namespace check {

namespace {

std::size_t passed_cases(const program_result& r)
{
    return static_cast<std::size_t>(
        std::count_if(r.results.begin(), r.results.end(), [](const case_result& c) { return c.passed; }));
}

}  // namespace

std::string cell(const class_entry* e, const char* of)
{
    if (e == nullptr || e->state == entry_state::missing) return verdicts::missing;
    if (e->state == entry_state::not_compiled) return verdicts::does_not_compile;
    if (e->state == entry_state::not_started) return verdicts::does_not_start;
    if (e->result.passed()) return "✓";
    return std::to_string(passed_cases(e->result)) + of + std::to_string(e->result.results.size());
}

bool all_passed(const class_entry* e) { return e != nullptr && e->state == entry_state::checked && e->result.passed(); }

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
    return static_cast<std::size_t>(std::count_if(result.entries.begin(), result.entries.end(),
                                                  [](const class_entry& e) { return all_passed(&e); }));
}

std::string notice_line(const class_notice& n)
{
    return (n.student.empty() ? "" : n.student + ": ") + verdicts::notice(n);
}

}  // namespace check
