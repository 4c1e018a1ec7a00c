// Running a program through one case, and telling why it did not end.
#include "run.hpp"

namespace check {

namespace {

// How long a program has, once its input is closed, to show that it was
// waiting for it by ending or writing.
constexpr std::chrono::milliseconds input_grace{300};

// Tells why a program that is still running at the time limit has not ended:
// it was waiting for input when closing its input wakes it, computing when
// it goes on using the processor (or used half the time limit).
run_end why_still_running(os::process& program, const run_limits& limits)
{
    const auto used = program.processor_time();
    program.close_input();
    std::string after;
    const os::read_end end =
        program.read(after, os::clock::now() + input_grace, limits.output_limit, std::chrono::milliseconds(1));
    if (end == os::read_end::closed || !after.empty()) return run_end::waits_for_input;
    const bool computing = program.processor_time() > used || used * 2 >= limits.timeout;
    return computing ? run_end::loops : run_end::stuck;
}

}  // namespace

bool run_case(const std::vector<std::string>& command, const std::string& input, const run_limits& limits,
              run_result& result, std::string& error)
{
    std::unique_ptr<os::process> program = os::process::start(command, false, error);
    if (!program) return false;
    const auto until = os::clock::now() + limits.timeout;
    program->send(input);
    result = {};
    const os::read_end end = program->read(result.output, until, limits.output_limit);
    bool killed = false;
    if (end == os::read_end::full) {
        result.end = run_end::floods;
        program->finish(os::clock::now(), killed);
        return true;
    }
    if (end == os::read_end::deadline) {
        result.end = program->has_ended() ? run_end::left_running : why_still_running(*program, limits);
        program->finish(os::clock::now(), killed);
        return true;
    }
    // Its output closed: it has ended, or is about to.
    const os::ending ending = program->finish(until, killed);
    if (killed)
        result.end = run_end::stuck;  // it closed its output but did not end
    else if (ending.crashed)
        result.end = run_end::crashed;
    result.code = ending.code;
    return true;
}

}  // namespace check
