// The cases of an exercise, each run and compared.
#include "checker.hpp"

namespace check {

std::string run_verdict(const run_result& run)
{
    switch (run.end) {
    case run_end::exited: return "";
    case run_end::crashed: return "il programma è terminato con un errore (" + os::crash_name(run.code) + ")";
    case run_end::waits_for_input: return "il programma aspetta ancora input dopo la fine dei dati";
    case run_end::loops: return "il programma non è finito entro il tempo limite: forse un ciclo infinito";
    case run_end::stuck: return "il programma non è finito entro il tempo limite, fermo senza leggere né scrivere";
    case run_end::floods: return "il programma ha scritto più di 1 MiB: forse un ciclo infinito";
    case run_end::left_running:
        return "il programma è finito, ma un processo che ha avviato tiene ancora aperta la sua uscita";
    }
    return "";
}

namespace {

bool check_case(const quaderno::dialogue_case& c, const std::vector<std::string>& command, const options& options,
                case_result& result, std::string& error)
{
    run_result run;
    if (!run_case(command, c.input, options.limits, run, error)) return false;
    result.name = c.name;
    result.input = c.input;
    result.expected = c.output;
    result.compared = compare(c.output, run.output, options.strict);
    result.verdict = run_verdict(run);
    result.passed = result.verdict.empty() && result.compared.same;
    if (result.verdict.empty()) result.verdict = result.compared.verdict;
    return true;
}

}  // namespace

bool check_program(const exercise& exercise, const std::vector<std::string>& command, const options& options,
                   summary& summary, std::string& error)
{
    summary.exercise = std::string(exercise.name);
    if (exercise.kind == exercise_kind::hiddenpick && !play_hiddenpick(command, options, summary.results, error))
        return false;
    if (exercise.kind == exercise_kind::guessback && !play_guessback(command, options, summary.results, error))
        return false;
    const bool run_cases = exercise.kind == exercise_kind::dialogue || options.exact;
    for (const quaderno::dialogue_case& c : exercise.cases) {
        if (c.kind == quaderno::case_kind::runtime || !run_cases) continue;
        if (c.kind == quaderno::case_kind::pc_16_bit && !options.all) {
            summary.left_out.push_back(c.name);
            continue;
        }
        case_result result;
        if (!check_case(c, command, options, result, error)) return false;
        summary.results.push_back(std::move(result));
    }
    return true;
}

}  // namespace check
