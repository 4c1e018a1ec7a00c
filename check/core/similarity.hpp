// Programs too alike to be chance: for one exercise, the pairs of students
// whose C sources share what the rest of the class does not. It is a hint
// for the teacher to look at the two programs, never a verdict.
//
// Each source is read as tokens (c_tokens.hpp) with the names the student
// chose made one kind, so renaming hides nothing, and blanks and comments
// left out. The exercise's own texts, which every student copies from the
// exercise, are one kind too. The token stream's k-grams are hashed and
// winnowed (the smallest hash of each window of consecutive k-grams is kept,
// as Schleimer, Wilkerson and Aiken's winnowing does), so that any run of
// tokens long enough that two programs share leaves a fingerprint in both.
// Fingerprints that more than a few programs of the class hold are the shape
// any right solution has, and are dropped; two programs that share many of
// what is left are a pair. Identical comments, texts, names and odd blanks
// that the class does not share are named as evidence beside them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace check {

struct class_result;

// Two lines, one of each program, by number (from 1) and text.
struct line_pair {
    std::size_t first_line = 0;
    std::size_t second_line = 0;
    std::string first_text;
    std::string second_text;
};

// A habit with blanks that few students have: `spacing_habit` names it.
enum class spacing_habit {
    blank_before_semicolon,  // x = 1 ;
    blank_before_comma,      // printf("%d" , x)
    blank_inside_brackets,   // printf( "%d", x )
    blank_before_bracket,    // printf ("%d", x)
    blanks_between,          // x  =  1, or a tab between two tokens
    blanks_at_line_end,      // blanks after a line's last token
};

struct similar_pair {
    std::string exercise;
    std::string first;  // the two students, in the class's order
    std::string second;
    std::size_t shared = 0;              // fingerprints they share that few others hold
    std::vector<line_pair> lines;        // their shared unusual lines side by side
    std::vector<std::string> comments;   // identical comments
    std::vector<std::string> texts;      // identical texts that are not the exercise's
    std::vector<std::string> names;      // identical names that the class does not use
    std::vector<spacing_habit> spacing;  // identical odd blanks
};

// A student's source for an exercise.
struct submitted_source {
    std::string student;
    std::string text;
};

// The pairs among `sources`, all of one exercise, from the most alike; none
// when nobody's program is too like another's.
std::vector<similar_pair> similar_programs(const std::string& exercise, const std::vector<submitted_source>& sources);

// The pairs of every exercise of the class, from the entries' sources.
std::vector<similar_pair> similar_programs(const class_result& result);

}  // namespace check
