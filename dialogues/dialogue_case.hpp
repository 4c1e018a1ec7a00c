// One case of an exercise's dialogue: the bytes typed and the bytes the
// program must write. Each program's table of cases (<folder>/<name>/cases.hpp)
// is read both by its transcript tests and by quaderno-check, which runs a
// student's program through the cases a student is shown; the list of the
// exercises is dialogues/exercises.hpp.
#pragma once

#include <string>

namespace quaderno {

enum class case_kind {
    exercise,   // the exercise itself: shown to students
    pc_16_bit,  // depends on the 16-bit PC (a sum or square that wraps at 16
                // bits, a maximum kept to its low 8 bits, a 32-bit long that
                // wraps, float arithmetic done in double as its compiler
                // did): shown only with --all
    runtime,    // tests the console runtime (letters for numbers, the end of
                // input): quaderno's own tests only
};

struct dialogue_case {
    std::string name;
    std::string input;
    std::string output;
    case_kind kind = case_kind::exercise;
    // A sentence in Italian, in UTF-8, shown to a student when the case
    // fails, where the exercise's own text would otherwise look like a
    // mistake of the checker; empty for most cases. Its initializer lets a
    // case leave it out without -Wmissing-field-initializers.
    std::string note = {};
};

}  // namespace quaderno
