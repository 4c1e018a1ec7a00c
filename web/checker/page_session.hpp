// A student's program as the checker talks to it in the page: a session
// (check/core/session.hpp) over imports that the page answers with the
// program in a worker (web/checker/checker.js). Reading a turn and finishing
// a program wait for the page: the build makes those two imports able to
// suspend with binaryen's asyncify pass.
#pragma once

#include <check/core/checker.hpp>

#include <string>

namespace page {

// Starts the program for a case or a game in a worker of its own; nullptr,
// with why in `error`, when it cannot start.
std::unique_ptr<check::session> start(bool console, std::string& error);

// What ended the last program that crashed, in Italian, as the report names
// it: a trap in the page is no signal.
std::string crash_cause(unsigned code);

}  // namespace page
