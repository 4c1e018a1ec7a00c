// flatprice's table of cases (cases.hpp), run against the program.
#include "cases.hpp"

#include <testing/transcript.hpp>

TRANSCRIPT_TESTS(flatprice, dialogues::flatprice::cases);
