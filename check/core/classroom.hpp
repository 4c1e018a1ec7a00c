// A class checked at once: for each student and exercise, the program found
// in the class's folder or archive and what checking it gave; the files that
// were not checked, and why; the pairs of programs too alike to be chance.
#pragma once

#include "result.hpp"
#include "similarity.hpp"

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
    std::string source;    // a C source's text, which programs too alike are found by
    program_result result;
};

// Why a file of the class was not checked.
enum class notice_kind {
    not_a_program,    // no C source, program or script
    not_a_source,     // in an archive, no source: a program built elsewhere is not run
    not_an_exercise,  // a program named after no exercise
    not_tried,        // the student left another program for the exercise, tried instead: `other`
    no_student,       // it is in no student's folder
    unsafe_name,      // its name leads out of the archive (.., an absolute path)
    damaged,          // the archive's copy of it cannot be read whole
    too_large,        // it expands to more than a source can be
    beyond_limit,     // the archive had expanded past its limit before it: not read
    too_many_files,   // the archive holds `count` files, more than are read: no student, no file
};

struct class_notice {
    notice_kind kind;
    std::string student;  // empty when the file is no student's
    std::string file;     // as the class names it
    std::string other = {};
    std::size_t count = 0;
};

struct calendar_date {
    int year = 0;
    unsigned month = 0;  // 1 to 12
    unsigned day = 0;
};

struct class_result {
    std::string name;                    // the class: its folder's or archive's name
    calendar_date date;                  // when it was checked
    std::vector<std::string> students;   // in alphabetical order
    std::vector<std::string> exercises;  // in the order of the README
    std::vector<class_entry> entries;    // a student's entries together, in the order of `exercises`
    std::vector<class_notice> notices;   // the files that were not checked
    std::vector<similar_pair> similar;   // programs too alike to be chance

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
