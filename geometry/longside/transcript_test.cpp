// longside's table of cases (cases.hpp), run against the program.
#include "cases.hpp"

#include <testing/transcript.hpp>

TRANSCRIPT_TESTS(longside, dialogues::longside::cases);
