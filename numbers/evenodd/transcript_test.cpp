// evenodd's table of cases (cases.hpp), run against the program.
#include "cases.hpp"

#include <testing/transcript.hpp>

TRANSCRIPT_TESTS(evenodd, dialogues::evenodd::cases);
