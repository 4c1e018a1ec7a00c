// The listener that shows, under each failure of a test, what the programs
// it ran did. It is added to GoogleTest's listeners when the test program
// starts, before main, by the object at the end of this file.
#include "run_report.hpp"

#include "process.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <mutex>
#include <optional>
#include <vector>

namespace testing_support {
namespace {

struct notes {
    std::mutex lock;
    std::optional<std::string> last_run;
    bool last_run_shown = false;
    std::vector<const std::function<std::string()>*> programs;
};

notes& noted()
{
    static notes all;
    return all;
}

class run_listener final : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override
    {
        const std::lock_guard hold(noted().lock);
        noted().last_run.reset();
    }

    // A run is shown under the first failure after it, not again under the
    // failures that follow it with no run between; the programs held, under
    // every failure, since they may have moved on.
    void OnTestPartResult(const ::testing::TestPartResult& result) override
    {
        if (!result.failed()) return;
        const std::lock_guard hold(noted().lock);
        if (noted().last_run && !noted().last_run_shown)
            std::cout << "  the last program run: " << *noted().last_run << "\n";
        noted().last_run_shown = true;
        for (const auto* describe : noted().programs)
            std::cout << "  a program on a terminal: " << (*describe)() << "\n";
        std::cout.flush();
    }
};

}  // namespace

void report_run(std::string description)
{
    const std::lock_guard hold(noted().lock);
    noted().last_run = std::move(description);
    noted().last_run_shown = false;
}

reported_program::reported_program(std::function<std::string()> describe) : describe_(std::move(describe))
{
    const std::lock_guard hold(noted().lock);
    noted().programs.push_back(&describe_);
}

reported_program::~reported_program()
{
    const std::lock_guard hold(noted().lock);
    std::erase(noted().programs, &describe_);
}

std::string shown_errors(const std::string& errors)
{
    constexpr std::size_t most = 2000;
    if (errors.empty()) return "nothing";
    std::string shown = "\"";
    shown += escaped(errors.substr(0, most));
    shown += errors.size() > most ? "\"..." : "\"";
    return shown;
}

namespace {

// Adds the listener before the tests start.
[[maybe_unused]] const bool listening = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new run_listener);
    return true;
}();

}  // namespace

}  // namespace testing_support
