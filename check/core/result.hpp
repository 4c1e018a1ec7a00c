// What checking a program found: a result per case, each with its fault as a
// kind and its facts, which verdicts.cpp words and the printers show.
#pragma once

#include "compare.hpp"

#include <string>
#include <vector>

namespace check {

enum class fault_kind {
    none,
    differs,                // the texts differ: `difference`
    asks_for_more,          // after the last line it waited for more, its dialogue unfinished
    did_not_wait,           // it went on, writing `text`, where the exercise waits for an answer
    waits_for_key,          // after its whole dialogue it sat, neither reading nor ending: `seconds`
    crashed,                // a signal or an exception ended it: `text` names it
    out_of_memory,          // it reached the memory limit, of `mebibytes` where known
    loops,                  // the time ran out while it computed: `seconds`
    idle,                   // the time ran out while it neither computed nor read: `seconds`
    floods,                 // it wrote more than the output limit
    left_running,           // it ended, but what it started kept its output open
    silent,                 // a game: nothing shown for `seconds` (where waiting cannot be told)
    asks_unseen,            // a game: it waits for an answer having shown nothing
    ended_during_game,      // a game: it ended before the game was over
    contradicts,            // hiddenpick: no number agrees with its hints: `low`, `high`
    swaps_hints,            // hiddenpick: its hints mean the opposite of the exercise's
    proposal_out_of_range,  // guessback: it proposed `low`, not from 1 to `high`
    wrote_after_game,       // a game: it wrote `text` once the game was over
    not_ended_after_game,   // a game: it did not end once the game was over
};

// Every member has an initializer, so that a fault is written with only the
// members it needs: {.kind = fault_kind::loops, .seconds = 2}.
struct fault {
    fault_kind kind = fault_kind::none;
    difference first = {};  // where the texts differ
    std::string text = {};
    int low = 0;
    int high = 0;
    double seconds = 0;
    bool strict_only = false;  // only the allowances in `would` kept them apart
    allowances would = {};
    std::size_t mebibytes = 0;
    // did_not_wait: the answer is read with scanf("%c") after a line, whose
    // line break it probably took for the answer.
    bool leftover_line_break = false;
    // waits_for_key: what it wrote is short of the dialogue, the rest maybe
    // still in its buffer.
    bool maybe_buffered = false;
};

struct case_result {
    std::string name;
    std::string note;  // shown when the case fails
    bool passed = false;
    check::fault failure;
    allowances used;
    std::string input;     // what was typed
    std::string expected;  // what the exercise writes, up to where it was compared
    std::string received;  // what the program wrote, in the exercise's bytes where allowed
    std::string played;    // a game as it was played, one turn a line
    std::string errors;    // the start of what it wrote to standard error
};

struct program_result {
    std::string exercise;
    std::string program;  // as the teacher named it
    std::vector<case_result> results;
    std::vector<std::string> left_out;  // the cases of the 16-bit PC, which did not run

    bool passed() const
    {
        for (const case_result& r : results)
            if (!r.passed) return false;
        return true;
    }
};

}  // namespace check
