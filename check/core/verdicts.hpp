// Every sentence the checker says, in Italian, in one place: the verdicts on
// faults and differences, the names of the allowances, the tallies and the
// words of the reports.
#pragma once

#include "classroom.hpp"
#include "moodle.hpp"
#include "result.hpp"
#include "session.hpp"

#include <cstddef>
#include <string>
#include <vector>

namespace check::verdicts {

// One line on what went wrong.
std::string verdict(const fault& f);

// The allowances that were needed, named one after the other ("lettere
// accentate in UTF-8, a capo CR LF"); empty when none.
std::string allowed(const allowances& used);

// "1 caso su 5 superato", "nessun caso superato su 5", "tutti i 10 casi superati".
std::string tally(std::size_t passed, std::size_t total);

// How many cases of the 16-bit PC were left out, and, on the command line,
// the option that runs them.
std::string left_out(std::size_t count, bool command_line);

// The words of the reports.
extern const char* const input;           // "dati in ingresso"
extern const char* const nothing_typed;   // "(nessuno)"
extern const char* const output;          // "uscita"
extern const char* const output_key;      // how the blanks and line ends are shown
extern const char* const expected;        // "atteso"
extern const char* const received;        // "ricevuto"
extern const char* const nothing;         // "(niente)"
extern const char* const game;            // "partita"
extern const char* const program_turn;    // "programma"
extern const char* const answer_turn;     // "risposta"
extern const char* const errors;          // the program's standard error
extern const char* const note;            // "nota"
extern const char* const same_fault_in;   // "stesso errore anche in"
extern const char* const accepted;        // "accettate"
extern const char* const exercise;        // "esercizio"
extern const char* const program;         // "programma"
extern const char* const skipped_16_bit;  // JUnit's reason for a case left out

// "prima differenza: riga 2, colonna 37"
std::string where(const difference& d);

// "lunga 4000 caratteri", for a line cut short.
std::string characters(std::size_t count);

// --mostra: the heading of a case shown, and what is said of a case that
// the exercise does not have (the names of those it has follow).
std::string shown_case_heading(const std::string& name, const std::string& exercise_name);
std::string unknown_case(const std::string& name, const std::string& exercise_name);

// A C source that does not compile: the heading of what the compiler said.
std::string not_compiled(const std::string& program_name);

// What the linker's undefined references in a compiler's `messages` mean,
// a line for each name in the order first met: a function called and never
// written, or a misspelt main. The linker's English ("undefined reference to
// `somma'" from GNU ld, "undefined symbol: somma" from lld) is all it reads.
std::vector<std::string> link_explanations(const std::string& messages);

// Why a program could not start, after "impossibile avviare PROGRAMMA: ".
std::string cannot_start(const start_error& error);

// Compiling a source: no compiler for its language (C, or C++ with `cpp`),
// one that cannot start, one that failed without a word.
std::string no_compiler(bool cpp);
std::string compiler_not_started(const std::string& compiler, const start_error& error);
extern const char* const compiler_failed;

// The class: the cells of its table and the heading of its faults.
extern const char* const student;              // "studente"
extern const char* const missing;              // "—"
extern const char* const does_not_compile;     // "non compila"
extern const char* const does_not_start;       // "non si avvia"
std::string students_with(std::size_t count);  // "9 studenti", "1 studente"
std::string class_summary(std::size_t passed, std::size_t programs);

// Moodle (--esporta): the heading of a file written for `format`, a case
// left out of it, an exercise that cannot be written, a format that does
// not exist, and the name and HTML text of the CodeRunner question.
std::string export_heading(const std::string& exercise_name, const std::string& format);
std::string not_exported(const std::string& case_name, export_gap why);
std::string game_not_exported(const std::string& exercise_name);
std::string unknown_export_format(const std::string& format);
std::string question_name(const std::string& exercise_name);
struct question_note {
    std::string text;                 // in UTF-8
    std::vector<std::string> inputs;  // of the cases it is for, one line each; none when for every case
};
std::string question_text(const std::string& exercise_name, const std::string& summary,
                          const std::vector<question_note>& notes);

// The class's heading, its date and its progress: "Classe 3B",
// "13 dicembre 2026", "37 di 275 programmi — Rossi Mario, boxkind".
std::string class_heading(const std::string& name);
std::string date(const calendar_date& day);
std::string programs_checked(std::size_t done, std::size_t total, const std::string& who, const std::string& which);

// The files not checked: the heading, and why one was not ("relazione.docx:
// non è un sorgente C"), its student named before it by the printer.
extern const char* const not_checked_heading;  // "File non provati"
std::string notice(const class_notice& n);

// Programs too alike to be chance: a pair's heading and what the two share.
extern const char* const similar_heading;      // "programmi molto simili: da guardare"
extern const char* const similar_section;      // the same, as the heading of the page's section
extern const char* const similar_explanation;  // that it is a hint, not a proof
extern const char* const unusual_lines;        // "righe insolite in comune"
std::string pair_heading(const similar_pair& p);
std::string same_comment(const std::string& text);
std::string same_text(const std::string& text);
std::string same_names(const std::vector<std::string>& names);
std::string same_spacing(const std::vector<spacing_habit>& habits);
std::string more_lines(std::size_t count);        // "… e altre 3 righe"
std::string pair_summary(const similar_pair& p);  // "5 righe insolite, 1 commento uguale"

// The cases that a fault was found in: "nel caso cubo", "in 3 casi: cubo, ...".
std::string cases_with(const std::string& names, std::size_t count);

}  // namespace check::verdicts
