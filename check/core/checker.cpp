// The cases of an exercise, each run in a program of its own, or its game played.
#include "checker.hpp"

namespace check {

fault ending_fault(const ending& e, const options& options)
{
    fault f;
    if (e.out_of_memory) {
        f.kind = fault_kind::out_of_memory;
    } else if (e.crashed) {
        f.kind = fault_kind::crashed;
        f.text = options.crash_name(e.code);
    } else if (e.left_running) {
        f.kind = fault_kind::left_running;
    }
    return f;
}

bool check_program(const quaderno::exercise& exercise, const starter& start, const options& options,
                   program_result& result, std::string& error)
{
    result.exercise = std::string(exercise.name);
    if (exercise.kind == quaderno::exercise_kind::hiddenpick && !play_hiddenpick(start, options, result.results, error))
        return false;
    if (exercise.kind == quaderno::exercise_kind::guessback && !play_guessback(start, options, result.results, error))
        return false;
    const bool run_cases = exercise.kind == quaderno::exercise_kind::dialogue || options.exact;
    for (const quaderno::dialogue_case& c : exercise.cases) {
        if (c.kind == quaderno::case_kind::runtime || !run_cases) continue;
        if (c.kind == quaderno::case_kind::pc_16_bit && !options.all) {
            result.left_out.push_back(c.name);
            continue;
        }
        std::unique_ptr<session> program = start(false, error);
        if (!program) return false;
        result.results.push_back(check_case(c, *program, options));
    }
    return true;
}

}  // namespace check
