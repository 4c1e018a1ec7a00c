// What the class's printers (class_printers.cpp, class_page.cpp) show
// alike: the cells of the table, the faults that students share, the
// tallies.
#pragma once

#include "classroom.hpp"

#include <string>
#include <vector>

namespace check {

// A cell of the table: "✓", "7/9" (`of` between the numbers), "non compila", "—".
std::string cell(const class_entry* e, const char* of = "/");

// Whether a cell holds a program that passed every case.
bool all_passed(const class_entry* e);

// A fault that several students share: how many, and in which exercise.
struct shared_fault {
    std::string verdict;
    std::string exercise;
    std::vector<std::string> students;
};

// The faults of the class, the most shared first.
std::vector<shared_fault> shared_faults(const class_result& result);

// "9 studenti: manca uno spazio alla fine della riga 1 (boxkind)"
std::string fault_line(const shared_fault& f);

// How many programs were handed in, and how many passed every case.
std::size_t programs(const class_result& result);
std::size_t passed_programs(const class_result& result);

// A notice as a line: the student, then why their file was not checked.
std::string notice_line(const class_notice& n);

}  // namespace check
