// Checking a student's program against an exercise: each case typed a line
// at a time as a person types at a console, or the game played turn by turn,
// over any session (a process, or the page's worker).
#pragma once

#include "result.hpp"
#include "session.hpp"

#include <dialogues/exercises.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace check {

struct options {
    std::chrono::milliseconds timeout{2000};  // for each case, and each turn of a game
    bool all = false;                         // also the cases of the 16-bit PC
    bool exact = false;                       // the games byte for byte as well
    tolerance how = tolerance::normal;
    // Whether the session tells when the program waits for input; where it
    // cannot, it takes a program silent for a moment as waiting, and a game
    // whose program shows nothing is given the whole time limit.
    bool tells_waiting = true;
    // Names what ended a crashed program ("segnale 11").
    std::function<std::string(unsigned)> crash_name = [](unsigned code) { return std::to_string(code); };
    // The student's C or C++ source, when it is at hand: what it says of a
    // fault makes a hint surer.
    std::string source = {};
};

// Starts the program for a case, or for a game with `console` (so that its
// output shows a line at a time); nullptr, with the reason in `error`, when
// it cannot start.
using starter = std::function<std::unique_ptr<session>(bool console, std::string& error)>;

// Runs the program through the exercise; false, with the reason in `error`,
// when it cannot start.
bool check_program(const quaderno::exercise& exercise, const starter& start, const options& options,
                   program_result& result, std::string& error);

// One case, typed into a program that has just started.
case_result check_case(const quaderno::dialogue_case& c, session& program, const options& options);

// The two games, played (games.cpp).
bool play_hiddenpick(const starter& start, const options& options, std::vector<case_result>& results,
                     std::string& error);
bool play_guessback(const starter& start, const options& options, std::vector<case_result>& results,
                    std::string& error);

// The fault in how a program ended, if any: a crash, the memory, what it
// left running.
fault ending_fault(const ending& e, const options& options);

// Whether a program that went on where the exercise, having `asked` it,
// waits for an answer probably took the line break left by the line before
// for its answer: the exercise reads that answer as one character, after
// a line (guessback's "s/n"), and the source, where it is at hand, reads
// one with scanf("%c").
bool took_leftover_line_break(const std::string& asked, const options& options);

}  // namespace check
