// hiddenpick's table of cases (cases.hpp), run against the program.
#include "cases.hpp"

#include <testing/transcript.hpp>

TRANSCRIPT_TESTS(hiddenpick, dialogues::hiddenpick::cases);
