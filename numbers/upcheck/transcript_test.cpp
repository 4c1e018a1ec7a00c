// upcheck's table of cases (cases.hpp), run against the program.
#include "cases.hpp"

#include <testing/transcript.hpp>

TRANSCRIPT_TESTS(upcheck, dialogues::upcheck::cases);
