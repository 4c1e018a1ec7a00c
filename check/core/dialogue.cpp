// One case: its lines typed one at a time, each when the program waits for
// input, as a person types at a console; then, if the program waits again,
// the end of input and a key, as for a pause at the end.
#include "checker.hpp"

#include <algorithm>
#include <vector>

namespace check {

namespace {

// Returns the lines of the input, each without its line break, as Enter
// hands them on.
std::vector<std::string> typed_lines(const std::string& input)
{
    std::vector<std::string> lines = lines_of(input);
    for (std::string& line : lines)
        if (line.ends_with('\n')) line.pop_back();
    return lines;
}

struct typed {
    std::string output;
    turn last;                        // how the last turn ended
    bool all_typed = false;           // every line was typed
    bool waited_at_end = false;       // after the last line it waited again
    std::size_t last_line_typed = 0;  // how much it had written when the last line was typed
    std::size_t waiting_at = 0;       // how much it had written when it waited again
};

void take(typed& t, turn next)
{
    t.output += next.text;
    t.last = std::move(next);
}

// Types the lines, each when the program waits for input.
typed type_lines(session& program, const std::vector<std::string>& lines, clock::time_point until)
{
    typed t;
    for (std::size_t given = 0;; ++given) {
        take(t, program.read(until));
        t.all_typed = given == lines.size();
        if (t.last.end != turn_end::waiting) return t;
        if (t.all_typed) break;
        t.last_line_typed = t.output.size();
        program.send(lines[given]);
    }
    // It waits after the last line: for more than the case gives, or for a
    // key at the end.
    t.waited_at_end = true;
    t.waiting_at = t.output.size();
    program.end_input();
    take(t, program.read(until));
    if (t.last.end == turn_end::waiting && program.press_key()) take(t, program.read(until));
    return t;
}

// The most of a pause's text that is looked for.
constexpr std::size_t longest_pause = 512;

// The pause's text as the summary names it, without its line breaks.
std::string pause_text(const std::string& written)
{
    allowances ignored;
    std::string text = as_exercise_bytes(written, ignored, text_start::later);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

// Whether the output agrees without a pause at its end: the text written
// just before the program waited for a key (the pause command's "Premere un
// tasto per continuare . . ."), with the line break that the key brought;
// or, for a program whose output waited in a buffer until it ended,
// whatever followed the dialogue.
bool agrees_without_pause(const std::string& expected, const typed& t, tolerance how, comparison& compared)
{
    std::size_t end = t.waiting_at;
    if (t.output.compare(end, 2, "\r\n") == 0)
        end += 2;
    else if (t.output.compare(end, 1, "\n") == 0)
        end += 1;
    const std::size_t lowest = std::max(t.last_line_typed, t.waiting_at - std::min(t.waiting_at, longest_pause));
    for (std::size_t start = t.waiting_at; start-- > lowest;) {
        comparison without = compare(expected, t.output.substr(0, start) + t.output.substr(end), how);
        if (!without.same) continue;
        without.used.pause = true;
        without.used.pause_text = pause_text(t.output.substr(start, t.waiting_at - start));
        compared = without;
        return true;
    }
    if (!compared.received.starts_with(expected)) return false;
    compared.used.pause = true;
    compared.used.pause_text = pause_text(compared.received.substr(expected.size()));
    compared.received = expected;
    compared.same = true;
    return true;
}

fault differs(const comparison& compared)
{
    return {.kind = fault_kind::differs,
            .first = compared.first,
            .strict_only = compared.strict_only,
            .would = compared.would};
}

// Whether the program sat once its whole dialogue was typed, neither reading
// nor ending: as a program that waits for a key where the checker cannot
// press one (getch() or the pause command off a console it can reach).
bool sat_at_end(const typed& t) { return t.all_typed && t.last.end == turn_end::timed_out && !t.last.busy; }

// Whether the program ended with lines of the case untyped, having gone on
// where the exercise waits for them: what it wrote agrees with the exercise
// in whole lines past where it was last typed to, and then a line of its
// differs from its start. `went_on` gets that line.
bool went_on_unwaiting(const typed& t, const comparison& compared, std::string& went_on)
{
    const difference& d = compared.first;
    if (t.all_typed || t.last.end != turn_end::ended || d.column != 1 || d.at >= compared.received.size()) return false;
    allowances ignored;
    if (d.at < as_exercise_bytes(t.output.substr(0, t.last_line_typed), ignored, text_start::first_words).size())
        return false;
    went_on = lines_of(compared.received.substr(d.at)).front();
    if (went_on.ends_with('\n')) went_on.pop_back();
    return true;
}

fault judge(const typed& t, const ending& e, const std::string& expected, const comparison& compared,
            const options& options)
{
    const double seconds = std::chrono::duration<double>(options.timeout).count();
    if (t.last.end == turn_end::full) return {.kind = fault_kind::floods};
    // Sitting after a text short of the dialogue, the rest maybe in its
    // buffer; a text that differs before is told as such.
    if (sat_at_end(t)) {
        if (compared.same && compared.used.pause) return {};
        const bool short_of_it = !compared.same && expected.starts_with(compared.received);
        if (!compared.same && !short_of_it) return differs(compared);
        fault f{.kind = fault_kind::waits_for_key, .seconds = seconds};
        f.maybe_buffered = short_of_it;
        return f;
    }
    if (t.last.end == turn_end::timed_out)
        return {.kind = t.last.busy ? fault_kind::loops : fault_kind::idle, .seconds = seconds};
    if (t.last.end == turn_end::waiting) return {.kind = fault_kind::asks_for_more};
    if (const fault f = ending_fault(e, options); f.kind != fault_kind::none) return f;
    if (compared.same) return {};
    if (std::string went_on; went_on_unwaiting(t, compared, went_on)) {
        fault f{.kind = fault_kind::did_not_wait, .first = compared.first, .text = went_on};
        f.leftover_line_break = took_leftover_line_break(expected.substr(0, compared.first.at), options);
        return f;
    }
    // Short of the dialogue where it waited: for more input if what it wrote
    // ends a line, as every prompt does; a result cut short in its line is
    // a difference, whatever pause followed it.
    const std::string& received = compared.received;
    if (t.waited_at_end && expected.starts_with(received) && (received.empty() || received.ends_with('\n')))
        return {.kind = fault_kind::asks_for_more};
    return differs(compared);
}

}  // namespace

case_result check_case(const quaderno::dialogue_case& c, session& program, const options& options)
{
    const auto until = clock::now() + options.timeout;
    const typed t = type_lines(program, typed_lines(c.input), until);
    const ending e = program.finish(t.last.end == turn_end::ended ? until : clock::now());
    comparison compared = compare(c.output, t.output, options.how);
    if (!compared.same && t.waited_at_end && options.how != tolerance::strict)
        agrees_without_pause(c.output, t, options.how, compared);
    // All shown, then a wait for a key that could not be pressed: a pause at
    // the end, as the exercise's own windows make.
    if (compared.same && sat_at_end(t) && options.how != tolerance::strict) compared.used.pause = true;

    case_result result;
    result.name = c.name;
    result.note = c.note;
    result.input = c.input;
    result.expected = c.output;
    result.received = compared.received;
    result.used = compared.used;
    result.errors = e.errors;
    result.failure = judge(t, e, c.output, compared, options);
    result.passed = result.failure.kind == fault_kind::none;
    return result;
}

}  // namespace check
