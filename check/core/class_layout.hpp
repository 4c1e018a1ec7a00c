// How a class's files are sorted into students and their programs, from
// their paths alone, so that a folder, a zip and the page's upload are read
// alike:
//
// - Moodle's "Scarica tutte le consegne": each file in a folder
//   "Nome Cognome_123456_assignsubmission_file[_]/" (folders on) or named
//   "Nome Cognome_123456_assignsubmission_file_<file>" (folders off) is
//   Nome Cognome's; the id is dropped, unless two students share a name.
// - Otherwise a folder per student, named after them.
// - For one exercise, a file at the top is its own student, named after it
//   (mario.c).
//
// Without an exercise, a student's programs are named after the exercises
// (boxkind.c); for one exercise, a student's one program is theirs whatever
// its name. A C or C++ source is taken before a program, a program before
// a script (a .py, or any file with --con). Of an archive only sources are taken, and every file left out is
// told; so it is of a folder in Moodle's layout, which holds what students
// handed in. A folder of a teacher's own keeps its notes to itself.
#pragma once

#include "classroom.hpp"

#include <string>
#include <vector>

namespace check {

// What is read of an archive, which, coming from outside, may claim
// anything: its first files, their real sizes counted as they expand.
constexpr std::size_t archive_files = 5000;
constexpr std::size_t archive_bytes = 50'000'000;  // all the sources read, expanded
constexpr std::size_t source_bytes = 1'000'000;    // one source, expanded

struct class_file {
    std::string path;      // within the class, in UTF-8, its names split by '/' (or '\', as some zips have them)
    bool program = false;  // a program that runs as it is (an executable file of a folder)
};

enum class program_kind { c_source, program, script };  // c_source: C or C++

struct class_program {
    std::string student;
    std::string exercise;
    std::string path;  // the file's path, as in `class_file`
    std::string file;  // its own name, as the student named it
    program_kind kind;
};

struct layout_options {
    std::string exercise;  // one exercise for the whole class; empty: every exercise, by the files' names
    bool scripts = false;  // a file with another extension is a script, which an interpreter runs (--con)
    bool archive = false;  // the files come from an archive: sources only, and every file left out is told
};

struct class_layout {
    std::vector<std::string> students;    // in alphabetical order
    std::vector<std::string> exercises;   // those someone did, in the order of the README
    std::vector<class_program> programs;  // one per student and exercise at most, a student's together
    std::vector<class_notice> notices;
};

// Sorts the files. An archive whose files are all in one folder is read
// from inside it when that finds more students (3B.zip holding 3B/...).
class_layout lay_out_class(const std::vector<class_file>& files, const layout_options& options);

}  // namespace check
