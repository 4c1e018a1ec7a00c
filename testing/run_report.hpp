// What the programs a test ran did, shown under each of its failures, so
// that a failure explains itself: how the last run on pipes ended (its exit
// status or signal, after how long) and what it wrote to standard error,
// where the launcher of another edition (Wine, Node.js) writes its own
// messages too; and how each program that the test still holds on a
// pseudo-terminal stands. A listener that GoogleTest calls on each failure
// prints them; the tests themselves need no change.
#pragma once

#include <functional>
#include <string>

namespace testing_support {

// Notes how the last run on pipes went, in place of the run before.
void report_run(std::string description);

// While it lives, `describe` is asked under each failure how a program that
// the test holds stands.
class reported_program {
public:
    explicit reported_program(std::function<std::string()> describe);
    ~reported_program();
    reported_program(const reported_program&) = delete;
    reported_program& operator=(const reported_program&) = delete;

private:
    std::function<std::string()> describe_;
};

// The bytes of a program's standard error as a failure shows them: escaped,
// the first 2,000, or "nothing".
std::string shown_errors(const std::string& errors);

}  // namespace testing_support
