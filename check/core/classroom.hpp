// A class checked at once: for each student and exercise, the program found
// in the class's folder and what checking it gave.
#pragma once

#include "result.hpp"

#include <string>
#include <vector>

namespace check {

enum class entry_state {
    missing,       // no program of the student for the exercise
    not_compiled,  // its C source does not compile: `messages`
    not_started,   // it cannot start: `messages`
    checked,       // `result`
};

struct class_entry {
    std::string student;
    std::string exercise;
    std::string program;  // the file, as found in the class's folder
    entry_state state = entry_state::missing;
    std::string messages;  // the compiler's first messages, or why it cannot start
    program_result result;
};

struct class_result {
    std::vector<std::string> students;   // in alphabetical order
    std::vector<std::string> exercises;  // in the order of the README
    std::vector<class_entry> entries;    // a student's entries together, in the order of `exercises`

    const class_entry* find(const std::string& student, const std::string& exercise) const
    {
        for (const class_entry& e : entries)
            if (e.student == student && e.exercise == exercise) return &e;
        return nullptr;
    }

    bool passed() const
    {
        for (const class_entry& e : entries)
            if (e.state != entry_state::checked || !e.result.passed()) return false;
        return true;
    }
};

}  // namespace check
