// The cases of an exercise, each run in a program of its own, or its game played.
#include "checker.hpp"

#include <games/guessback/cases.hpp>

namespace check {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Whether the source reads one character with scanf("%c"), skipping no
// blank or line break before it.
bool reads_a_character_as_is(const std::string& source)
{
    for (std::size_t at = source.find("scanf"); at != std::string::npos; at = source.find("scanf", at + 1)) {
        std::size_t i = at + 5;
        while (i < source.size() && is_blank(source[i])) ++i;
        if (i == source.size() || source[i] != '(') continue;
        ++i;
        while (i < source.size() && is_blank(source[i])) ++i;
        if (source.compare(i, 4, "\"%c\"") == 0) return true;
    }
    return false;
}

}  // namespace

bool took_leftover_line_break(const std::string& asked, const options& options)
{
    return asked.ends_with(dialogues::guessback::ask_answer) &&
           (options.source.empty() || reads_a_character_as_is(options.source));
}

fault ending_fault(const ending& e, const options& options)
{
    fault f;
    if (e.out_of_memory) {
        f.kind = fault_kind::out_of_memory;
        f.mebibytes = e.memory_limit >> 20;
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
