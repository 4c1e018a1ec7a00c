// The two games, played turn by turn: the checker reads what the program
// writes until it waits for an answer, checks it, and answers as a player
// would. hiddenpick is guessed by halving the range from the program's own
// hints; guessback is answered "n" a few times, then "s".
#include "checker.hpp"

#include <games/guessback/cases.hpp>
#include <games/hiddenpick/cases.hpp>

#include <optional>

namespace check {

namespace {

// How long a program may stay silent in the middle of its answer before the
// checker takes it as waiting for the next one.
constexpr std::chrono::milliseconds turn_quiet{200};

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

    bool start(const std::vector<std::string>& command, std::string& error)
    {
        program_ = os::process::start(command, true, error);
        return program_ != nullptr;
    }

    // Reads what the program writes until it waits or ends; nullopt, with the
    // verdict given, when it writes nothing.
    std::optional<std::string> turn()
    {
        std::string text;
        const os::read_end end =
            program_->read(text, os::clock::now() + options_.limits.timeout, options_.limits.output_limit, turn_quiet);
        text = without_titles(text);
        allowances shown;
        const std::string readable = options_.strict ? text : as_exercise_bytes(text, shown);
        for (const std::string& line : split(readable)) result_.played += "      programma │ " + visible(line) + "\n";
        if (end == os::read_end::full) return failed("il programma ha scritto più di 1 MiB: forse un ciclo infinito");
        if (text.empty() && end == os::read_end::closed) return ended_early();
        if (text.empty())
            return failed("il programma non ha scritto niente entro il tempo limite: aspetta una risposta senza "
                          "aver fatto la domanda? (fflush(stdout) dopo printf)");
        return text;
    }

    void answer(const std::string& text)
    {
        result_.played += "      risposta  │ " + text + "\n";
        result_.input = text + "\n";
        program_->send(text + "\n");
    }

    // Checks a turn against the exercise's text; false, with the verdict
    // given, when they differ.
    bool expect(const std::string& text, const std::string& expected)
    {
        const comparison compared = compare(expected, text, options_.strict);
        note(compared.used);
        if (compared.same) return true;
        result_.expected = expected;
        result_.compared = compared;
        failed(compared.verdict);
        return false;
    }

    // Whether the turn is this text of the exercise, allowances included.
    bool is(const std::string& text, const std::string& expected)
    {
        const comparison compared = compare(expected, text, options_.strict);
        if (compared.same) note(compared.used);
        return compared.same;
    }

    std::nullopt_t failed(const std::string& verdict)
    {
        if (result_.verdict.empty()) result_.verdict = verdict;
        return std::nullopt;
    }

    // The game is over: the program must end (a last key it waits for is given by closing its input).
    void finish()
    {
        program_->close_input();
        std::string rest;
        program_->read(rest, os::clock::now() + options_.limits.timeout, options_.limits.output_limit);
        rest = without_titles(rest);
        bool killed = false;
        const os::ending ending = program_->finish(os::clock::now() + options_.limits.timeout, killed);
        if (!rest.empty())
            failed("il programma ha scritto ancora " + std::string("«") + visible(rest) + "» dopo la fine del gioco");
        else if (killed)
            failed("il programma non è finito dopo la fine del gioco");
        else if (ending.crashed)
            failed("il programma è terminato con un errore (" + os::crash_name(ending.code) + ")");
        result_.passed = result_.verdict.empty();
        result_.compared.used = used_;
    }

    // Ends a game that failed.
    void abandon() { result_.compared.used = used_; }

private:
    void note(const allowances& used)
    {
        used_.utf8 = used_.utf8 || used.utf8;
        used_.crlf = used_.crlf || used.crlf;
    }

    std::nullopt_t ended_early()
    {
        bool killed = false;
        const os::ending ending = program_->finish(os::clock::now() + options_.limits.timeout, killed);
        if (ending.crashed)
            return failed("il programma è terminato con un errore (" + os::crash_name(ending.code) + ")");
        return failed("il programma è finito prima della fine del gioco");
    }

    static std::vector<std::string> split(const std::string& text)
    {
        std::vector<std::string> lines;
        std::size_t start = 0;
        while (start < text.size()) {
            const std::size_t end = text.find('\n', start);
            const std::size_t next = end == std::string::npos ? text.size() : end + 1;
            lines.push_back(text.substr(start, next - start));
            start = next;
        }
        return lines;
    }

    const options& options_;
    case_result& result_;
    std::unique_ptr<os::process> program_;
    allowances used_;
};

// Tells why no number agrees with the hints: the largest guess called
// "minore" and the smallest called "maggiore" leave nothing between them.
std::string contradiction(int too_low, int too_high)
{
    if (too_high > 100) return "ha detto «minore» per " + std::to_string(too_low) + ", ma il numero è tra 1 e 100";
    if (too_low < 1) return "ha detto «maggiore» per " + std::to_string(too_high) + ", ma il numero è tra 1 e 100";
    return "ha detto «minore» per " + std::to_string(too_low) + " e «maggiore» per " + std::to_string(too_high) +
           ", ma non c'è un numero in mezzo";
}

// Plays one game of hiddenpick: first the entries out of range, each of
// which must bring the question back alone, then guesses by halving.
bool hiddenpick_game(const std::vector<std::string>& command, const options& options, const std::string& name,
                     const std::vector<int>& out_of_range, case_result& result, std::string& error)
{
    using namespace dialogues::hiddenpick;
    game g(name, options, result);
    if (!g.start(command, error)) return false;
    auto text = g.turn();
    if (!text || !g.expect(*text, ask)) return g.abandon(), true;
    for (int entry : out_of_range) {
        g.answer(std::to_string(entry));
        text = g.turn();
        if (!text || !g.expect(*text, ask)) return g.abandon(), true;
    }
    int low = 1;
    int high = 100;
    int too_low = 0;     // the largest guess called "minore"
    int too_high = 101;  // the smallest guess called "maggiore"
    for (int attempt = 1;; ++attempt) {
        const int guess = (low + high) / 2;
        g.answer(std::to_string(guess));
        text = g.turn();
        if (!text) return g.abandon(), true;
        const std::string found_text = found(std::to_string(attempt));
        if (g.is(*text, lower + ask)) {
            too_low = std::max(too_low, guess);
            low = guess + 1;
        } else if (g.is(*text, higher + ask)) {
            too_high = std::min(too_high, guess);
            high = guess - 1;
        } else {
            // The right guess, or a text that is wrong: compared with the
            // text of the exercise that it starts like.
            const bool starts_like_hint = text->starts_with("Il numero");
            const std::string expected = !starts_like_hint                           ? found_text
                                         : text->find("minore") != std::string::npos ? lower + ask
                                                                                     : higher + ask;
            if (!g.expect(*text, expected)) return g.abandon(), true;
            g.finish();
            return true;
        }
        if (low > high) {
            g.failed("il programma si contraddice: " + contradiction(too_low, too_high));
            return g.abandon(), true;
        }
    }
}

}  // namespace

bool play_hiddenpick(const std::vector<std::string>& command, const options& options, std::vector<case_result>& results,
                     std::string& error)
{
    results.emplace_back();
    if (!hiddenpick_game(command, options, "partita_a_metà", {}, results.back(), error)) return false;
    results.emplace_back();
    return hiddenpick_game(command, options, "partita_con_numeri_fuori_da_1_a_100", {0, 101, -5}, results.back(),
                           error);
}

bool play_guessback(const std::vector<std::string>& command, const options& options, std::vector<case_result>& results,
                    std::string& error)
{
    using namespace dialogues::guessback;
    constexpr int maximum = 10;
    constexpr int refusals = 3;
    results.emplace_back();
    game g("partita_con_massimo_10", options, results.back());
    if (!g.start(command, error)) return false;
    auto text = g.turn();
    if (!text || !g.expect(*text, ask_maximum)) return g.abandon(), true;
    g.answer(std::to_string(maximum));
    for (int proposal = 0; proposal <= refusals; ++proposal) {
        text = g.turn();
        if (!text) return g.abandon(), true;
        // The proposal is whatever number starts the turn; the rest is the exercise's.
        const std::size_t digits = text->find_first_not_of("0123456789");
        const std::string number = text->substr(0, std::min(digits, std::size_t{6}));
        if (!g.expect(*text, number + " \n" + ask_answer)) return g.abandon(), true;
        if (number.empty() || std::stoi(number) < 1 || std::stoi(number) > maximum) {
            g.failed("il programma ha proposto " + number + ", che non è tra 1 e " + std::to_string(maximum));
            return g.abandon(), true;
        }
        g.answer(proposal < refusals ? "n" : "s");
    }
    text = g.turn();
    if (!text || !g.expect(*text, accepted)) return g.abandon(), true;
    g.finish();
    return true;
}

}  // namespace check
