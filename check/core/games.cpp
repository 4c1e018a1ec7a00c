// The two games, played turn by turn: the checker reads what the program
// writes until it waits for an answer, checks it, and answers as a player
// would. hiddenpick is guessed by halving the range from the program's own
// hints; guessback is answered "n" a few times, then "s".
#include "checker.hpp"
#include "verdicts.hpp"

#include <games/guessback/cases.hpp>
#include <games/hiddenpick/cases.hpp>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace check {

namespace {

// Removes the window title sequences (ESC ] ... BEL) that a program writes
// when its output is a terminal: no one sees them as text.
std::string without_titles(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 2, "\x1b]") == 0) {
            const std::size_t end = text.find('\x07', i);
            if (end != std::string::npos) {
                i = end;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// One game against the program: its turns, what was played, and the first
// fault found.
class game {
public:
    game(std::string name, const options& options, case_result& result) : options_(options), result_(result)
    {
        result_ = {};
        result_.name = std::move(name);
    }

    bool start(const starter& start, std::string& error)
    {
        program_ = start(true, error);
        return program_ != nullptr;
    }

    // Reads what the program writes until it waits; nullopt, with the fault
    // given, when it does not wait for an answer.
    std::optional<std::string> turn()
    {
        const auto until = clock::now() + options_.timeout;
        check::turn t = program_->read(until);
        while (!options_.tells_waiting && t.end == turn_end::waiting && t.text.empty() && clock::now() < until)
            t = program_->read(until);
        return judged(t);
    }

    void answer(const std::string& line)
    {
        record(line);
        program_->send(line);
    }

    // Answers with a key, as getch() takes it at a console, then Enter if the
    // program reads a whole line; elsewhere with a line.
    std::optional<std::string> answer_key(const std::string& key)
    {
        if (!program_->takes_keys()) {
            answer(key);
            return turn();
        }
        record(key);
        program_->type(key);
        const check::turn t = program_->read(clock::now() + options_.timeout);
        if (t.end != turn_end::waiting || !t.text.empty()) return judged(t);
        program_->send("");
        return turn();
    }

    // Checks a turn against the exercise's text, after which the exercise
    // waits for an answer; false, with the fault given, when they differ.
    bool expect(const std::string& text, const std::string& expected) { return agrees(text, expected, true); }

    // Checks the game's last text, which a pause at the end may follow.
    bool expect_last(const std::string& text, const std::string& expected)
    {
        if (last_end_ == turn_end::waiting && options_.how != tolerance::strict) {
            const comparison compared = compare(expected, text, options_.how, from_);
            const std::string& bytes = compared.received;
            if (bytes.size() > expected.size() && bytes.starts_with(expected)) {
                used_.add(compared.used);
                used_.pause = true;
                used_.pause_text = bytes.substr(expected.size());
                return true;
            }
        }
        return agrees(text, expected, false);
    }

    // Whether the turn is this text of the exercise, allowances included.
    bool is(const std::string& text, const std::string& expected)
    {
        const comparison compared = compare(expected, text, options_.how, from_);
        if (compared.same) used_.add(compared.used);
        return compared.same;
    }

    std::nullopt_t failed(fault f)
    {
        if (result_.failure.kind == fault_kind::none) result_.failure = std::move(f);
        return std::nullopt;
    }

    // The game is over: the program must end, given the end of its input and
    // a key if it waits for one.
    void finish()
    {
        std::string rest;
        if (last_end_ == turn_end::waiting) {
            program_->end_input();
            check::turn t = program_->read(clock::now() + options_.timeout);
            rest += t.text;
            if (t.end == turn_end::waiting && program_->press_key()) {
                t = program_->read(clock::now() + options_.timeout);
                rest += t.text;
            }
        }
        rest = without_titles(rest);
        const ending e = end(clock::now() + options_.timeout);
        const bool only_line_breaks = rest.find_first_not_of("\r\n") == std::string::npos;
        if (const fault f = ending_fault(e, options_); f.kind != fault_kind::none)
            failed(f);
        else if (!rest.empty() && !used_.pause && !only_line_breaks)
            failed({.kind = fault_kind::wrote_after_game, .text = rest});
    }

    // Ends the game, and the program if it still runs.
    void close()
    {
        if (!ended_) end(clock::now());
        result_.passed = result_.failure.kind == fault_kind::none;
        result_.used = used_;
    }

private:
    double seconds() const { return std::chrono::duration<double>(options_.timeout).count(); }

    // Checks a turn against the exercise's text; a program that goes on
    // where the exercise `waits` for an answer did not wait for it.
    bool agrees(const std::string& text, const std::string& expected, bool waits)
    {
        const comparison compared = compare(expected, text, options_.how, from_);
        used_.add(compared.used);
        if (compared.same) return true;
        result_.expected = expected;
        result_.received = compared.received;
        // Gone on past where the exercise waits: unless it only added a
        // prompt of its own and waited there.
        const bool prompt_of_its_own =
            last_end_ == turn_end::waiting && compared.received.find('\n', expected.size()) == std::string::npos;
        if (waits && compared.first.kind == difference_kind::wrote_more && !prompt_of_its_own) {
            fault f{.kind = fault_kind::did_not_wait, .first = compared.first, .text = compared.first.written};
            f.leftover_line_break = took_leftover_line_break(expected, options_);
            failed(std::move(f));
            return false;
        }
        failed({.kind = fault_kind::differs,
                .first = compared.first,
                .strict_only = compared.strict_only,
                .would = compared.would});
        return false;
    }

    void show(const char* who, const std::string& text)
    {
        allowances shown;
        const std::string readable =
            options_.how == tolerance::strict ? text : as_exercise_bytes(text, shown, text_start::later);
        for (const std::string& line : lines_of(readable))
            result_.played += "      " + std::string(who) + " │ " + visible(line) + "\n";
    }

    // What the program wrote in a turn; nullopt, with the fault given, when
    // it did not wait for an answer.
    std::optional<std::string> judged(const check::turn& t)
    {
        const std::string text = without_titles(t.text);
        from_ = turns_++ == 0 ? text_start::first_words : text_start::later;
        last_end_ = t.end;
        show(verdicts::program_turn, text);
        if (t.end == turn_end::full) return failed({.kind = fault_kind::floods});
        if (t.end == turn_end::ended && text.empty()) return ended_early();
        if (t.end == turn_end::timed_out && (t.busy || !text.empty()))
            return failed({.kind = fault_kind::loops, .seconds = seconds()});
        if (text.empty() && t.end == turn_end::waiting && options_.tells_waiting)
            return failed({.kind = fault_kind::asks_unseen});
        if (text.empty() && t.end != turn_end::ended) return failed({.kind = fault_kind::silent, .seconds = seconds()});
        return text;
    }

    // An answer, in what was played and in what was typed.
    void record(const std::string& answer)
    {
        result_.played += "      " + std::string(verdicts::answer_turn) + " │ " + answer + "\n";
        result_.input += answer + "\n";
    }

    ending end(clock::time_point until)
    {
        const ending e = program_->finish(until);
        ended_ = true;
        result_.errors = e.errors;
        return e;
    }

    std::nullopt_t ended_early()
    {
        const ending e = end(clock::now() + options_.timeout);
        if (const fault f = ending_fault(e, options_); f.kind != fault_kind::none) return failed(f);
        return failed({.kind = fault_kind::ended_during_game});
    }

    const options& options_;
    case_result& result_;
    std::unique_ptr<session> program_;
    allowances used_;
    turn_end last_end_ = turn_end::waiting;
    std::size_t turns_ = 0;
    text_start from_ = text_start::first_words;  // where the last turn's text starts
    bool ended_ = false;
};

// A hint of hiddenpick: the guess, and whether the program called it "minore".
struct hint {
    int guess;
    bool lower;
};

// Whether some number from 1 to 100 agrees with every hint, read the
// exercise's way ("minore": the guess is below the number) or, with
// `swapped`, the other way round.
bool agrees(const std::vector<hint>& hints, bool swapped)
{
    for (int number = 1; number <= 100; ++number) {
        const bool all = std::all_of(hints.begin(), hints.end(), [&](const hint& h) {
            return (h.guess < number) == (h.lower != swapped) && h.guess != number;
        });
        if (all) return true;
    }
    return false;
}

// The numbers that the hints leave, read the exercise's way or swapped.
void range(const std::vector<hint>& hints, bool swapped, int& low, int& high)
{
    low = 1;
    high = 100;
    for (const hint& h : hints)
        if (h.lower != swapped)
            low = std::max(low, h.guess + 1);
        else
            high = std::min(high, h.guess - 1);
}

// Plays one game of hiddenpick: first the entries out of range, each of
// which must bring the question back alone, then guesses by halving.
bool hiddenpick_game(const starter& start, const options& options, const std::string& name,
                     const std::vector<int>& out_of_range, case_result& result, std::string& error)
{
    using namespace dialogues::hiddenpick;
    game g(name, options, result);
    if (!g.start(start, error)) return false;
    auto text = g.turn();
    if (!text || !g.expect(*text, ask)) return g.close(), true;
    for (int entry : out_of_range) {
        g.answer(std::to_string(entry));
        text = g.turn();
        if (!text || !g.expect(*text, ask)) return g.close(), true;
    }
    // The hints are read the exercise's way until they contradict each
    // other; if they agree read the other way round, the game goes on so,
    // and a program that is right so swaps the two words.
    bool swapped = false;
    std::vector<hint> hints;
    int low = 1;
    int high = 100;
    for (int attempt = 1;; ++attempt) {
        const int guess = (low + high) / 2;
        g.answer(std::to_string(guess));
        text = g.turn();
        if (!text) return g.close(), true;
        if (g.is(*text, lower + ask) || g.is(*text, higher + ask)) {
            hints.push_back({guess, g.is(*text, lower + ask)});
        } else {
            // The right guess, or a text that is wrong: compared with the
            // text of the exercise that it starts like.
            const bool starts_like_hint = text->starts_with("Il numero");
            const std::string expected = !starts_like_hint                           ? found(std::to_string(attempt))
                                         : text->find("minore") != std::string::npos ? lower + ask
                                                                                     : higher + ask;
            if (starts_like_hint ? g.expect(*text, expected) : g.expect_last(*text, expected)) g.finish();
            if (swapped) g.failed({.kind = fault_kind::swaps_hints});
            return g.close(), true;
        }
        range(hints, swapped, low, high);
        if (low > high && !swapped && agrees(hints, true)) {
            swapped = true;
            range(hints, swapped, low, high);
        }
        if (low > high) {
            range(hints, false, low, high);
            g.failed({.kind = fault_kind::contradicts, .low = low - 1, .high = high + 1});
            return g.close(), true;
        }
    }
}

}  // namespace

bool play_hiddenpick(const starter& start, const options& options, std::vector<case_result>& results,
                     std::string& error)
{
    results.emplace_back();
    if (!hiddenpick_game(start, options, "partita_dimezzando_l_intervallo", {}, results.back(), error)) return false;
    results.emplace_back();
    return hiddenpick_game(start, options, "partita_con_numeri_fuori_da_1_a_100", {0, 101, -5}, results.back(), error);
}

bool play_guessback(const starter& start, const options& options, std::vector<case_result>& results, std::string& error)
{
    using namespace dialogues::guessback;
    constexpr int maximum = 10;
    constexpr int refusals = 3;
    results.emplace_back();
    game g("partita_con_massimo_10", options, results.back());
    if (!g.start(start, error)) return false;
    auto text = g.turn();
    if (!text || !g.expect(*text, ask_maximum)) return g.close(), true;
    g.answer(std::to_string(maximum));
    text = g.turn();
    for (int proposal = 0; proposal <= refusals; ++proposal) {
        if (!text) return g.close(), true;
        // The proposal is whatever number starts the turn; the rest is the exercise's.
        const std::size_t digits = text->find_first_not_of("0123456789");
        const std::string number = text->substr(0, std::min(digits, std::size_t{6}));
        if (!g.expect(*text, number + " \n" + ask_answer)) return g.close(), true;
        if (number.empty() || std::stoi(number) < 1 || std::stoi(number) > maximum) {
            g.failed({.kind = fault_kind::proposal_out_of_range,
                      .low = number.empty() ? 0 : std::stoi(number),
                      .high = maximum});
            return g.close(), true;
        }
        text = g.answer_key(proposal < refusals ? "n" : "s");
    }
    if (text && g.expect_last(*text, accepted)) g.finish();
    return g.close(), true;
}

}  // namespace check
