// Reading the command line.
#include "command_line.hpp"

#include <check/core/compare.hpp>
#include <check/core/verdicts.hpp>

#include <cstdlib>
#include <string_view>

namespace check {

namespace {

// The four ways to call the checker, one per line: a single program, a class, one case shown,
// cases exported. It is the whole error when the words left over are too few or too many, and it
// follows the error for an unknown option, for --mostra and for --classe.
constexpr const char* usage =
    "uso: quaderno-check [--all] [--strict | --tollerante] [--exact] [--timeout SECONDI] [--junit FILE] "
    "[--memoria MIB] [--verbose] [--cc COMPILATORE] [--con INTERPRETE] ESERCIZIO PROGRAMMA [ARGOMENTI...]\n"
    "     quaderno-check [--classe CARTELLA] [-j N] [--con INTERPRETE] [--html FILE] [--csv FILE] [ESERCIZIO]\n"
    "     quaderno-check --mostra CASO ESERCIZIO\n"
    "     quaderno-check --esporta vpl|coderunner [--all] ESERCIZIO [FILE]";

// Joins every exercise's name with ", " in the order all_exercises gives them, for the help and
// for the error on an unknown exercise.
std::string exercise_names()
{
    std::string names;
    for (const quaderno::exercise& e : quaderno::all_exercises())
        names += (names.empty() ? "" : ", ") + std::string(e.name);
    return names;
}

// Reads a time in seconds ("2", "0.5", "1,5"); false when it is none.
bool parse_seconds(std::string text, std::chrono::milliseconds& out)
{
    // A decimal comma becomes a point, so "1,5" reads as 1.5 seconds.
    for (char& c : text)
        if (c == ',') c = '.';
    char* end = nullptr;
    const double seconds = std::strtod(text.c_str(), &end);
    // Rejects an empty text, anything left after the number (as in "2s"), zero, negatives, NaN
    // (for which seconds > 0 is false) and more than an hour.
    if (text.empty() || *end != '\0' || !(seconds > 0) || seconds > 3600) return false;
    // Whole milliseconds: "0.5" gives 500 and "1,5" gives 1500.
    out = std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
    return true;
}

bool parse_jobs(const std::string& text, unsigned& out)
{
    char* end = nullptr;
    const long jobs = std::strtol(text.c_str(), &end, 10);
    // Base 10 and nothing after the digits, so "8x" and "" are refused; the count of jobs runs
    // from 1 to 256.
    if (text.empty() || *end != '\0' || jobs < 1 || jobs > 256) return false;
    out = static_cast<unsigned>(jobs);
    return true;
}

// Reads a memory limit in MiB, 0 for none; false when it is none.
bool parse_mebibytes(const std::string& text, std::size_t& out)
{
    char* end = nullptr;
    const long mebibytes = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || mebibytes < 0 || mebibytes > 65536) return false;
    // Shifting by 20 turns MiB into bytes: 256 gives 268435456, and 0 stays 0, which means no
    // limit.
    out = static_cast<std::size_t>(mebibytes) << 20;
    return true;
}

bool find(const std::string& name, std::string& exercise, std::string& error)
{
    // The stored name is the one the exercise list holds in found->name, not the word as it was
    // typed.
    const quaderno::exercise* found = quaderno::find_exercise(name);
    if (found == nullptr) {
        error = "esercizio sconosciuto: " + name + " (esercizi: " + exercise_names() + ")";
        return false;
    }
    exercise = std::string(found->name);
    return true;
}

// The options that take a value.
bool takes_value(std::string_view option)
{
    // Every other word starting with "-" must be a flag, or it is an unknown option.
    for (std::string_view o : {"--timeout", "--memoria", "--junit", "--html", "--csv", "--cc", "--con", "--classe",
                               "--mostra", "--esporta", "-j"})
        if (option == o) return true;
    return false;
}

bool set_value(command_line& line, std::string_view option, const std::string& value, std::string& error)
{
    // Only --timeout, --memoria and -j are checked; the other options store their value as given,
    // and a repeated option keeps its last value.
    if (option == "--timeout" && !parse_seconds(value, line.options.timeout)) {
        error = "--timeout vuole un numero di secondi maggiore di 0 e fino a 3600, non " + value;
        return false;
    }
    if (option == "--memoria" && !parse_mebibytes(value, line.memory_limit)) {
        error = "--memoria vuole i MiB di memoria che un programma può usare, da 1 a 65536 (0: nessun limite), non " +
                value;
        return false;
    }
    if (option == "-j" && !parse_jobs(value, line.jobs)) {
        error = "-j vuole il numero di programmi da provare insieme, da 1 a 256, non " + value;
        return false;
    }
    if (option == "--junit") line.junit = value;
    if (option == "--html") line.html = value;
    if (option == "--csv") line.csv = value;
    if (option == "--cc") line.compiler = value;
    if (option == "--con") line.interpreter = value;
    if (option == "--classe") line.folder = value;
    if (option == "--mostra") line.case_name = value;
    if (option == "--esporta") line.export_format = value;
    return true;
}

bool set_flag(command_line& line, std::string_view option)
{
    // --strict and --tollerante set the same field, so whichever comes later wins.
    if (option == "--all")
        line.options.all = true;
    else if (option == "--strict")
        line.options.how = tolerance::strict;
    else if (option == "--tollerante")
        line.options.how = tolerance::tolerant;
    else if (option == "--exact")
        line.options.exact = true;
    else if (option == "--verbose")
        line.verbose = true;
    else if (option == "--help")
        line.action = command_line::action_kind::help;
    else
        return false;
    return true;
}

// --esporta FORMAT EXERCISE [FILE]: an exercise that is not a game.
bool parse_export(const std::vector<std::string>& rest, command_line& line, std::string& error)
{
    // The format was stored by set_value without a check; it is checked here, once every word has
    // been read.
    line.action = command_line::action_kind::export_cases;
    if (line.export_format != "vpl" && line.export_format != "coderunner") {
        error = verdicts::unknown_export_format(line.export_format);
        return false;
    }
    // One word for the exercise, and at most one more for the file to write to.
    if (rest.empty() || rest.size() > 2) {
        error = usage;
        return false;
    }
    if (!find(rest[0], line.exercise, error)) return false;
    // Only dialogue exercises are exported; any other kind is refused as a game.
    if (quaderno::find_exercise(line.exercise)->kind != quaderno::exercise_kind::dialogue) {
        error = verdicts::game_not_exported(line.exercise);
        return false;
    }
    if (rest.size() == 2) line.export_file = rest[1];
    return true;
}

}  // namespace

bool parse_command_line(const std::vector<std::string>& words, command_line& line, std::string& error)
{
    // Options may come before the program, or anywhere when there is none
    // (--classe, --mostra); what follows the program is its own arguments.
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < words.size(); ++i) {
        // A word goes to the positional words when it does not start with "-", when it is a lone
        // "-", or once two of them have been read. Once the exercise and the program are known,
        // every later word, options included, is the program's own: "--all es prog --verbose"
        // gives es, prog and --verbose.
        if (!words[i].starts_with("-") || words[i] == "-" || rest.size() >= 2) {
            rest.push_back(words[i]);
            continue;
        }
        const std::string_view option = words[i];
        if (takes_value(option)) {
            if (i + 1 == words.size()) {
                error = std::string(option) + " vuole un valore";
                return false;
            }
            // The pre-increment consumes the next word as the value, even when that word starts
            // with "-".
            if (!set_value(line, option, words[++i], error)) return false;
        } else if (!set_flag(line, option)) {
            error = "opzione sconosciuta: " + std::string(option) + "\n" + usage;
            return false;
        }
    }
    // --help wins over every other action and needs no positional words.
    if (line.action == command_line::action_kind::help) return true;
    // --mostra is tried before --esporta and --classe, and needs exactly one positional word: the
    // exercise.
    if (!line.case_name.empty()) {
        line.action = command_line::action_kind::show;
        if (rest.size() != 1) {
            error = "--mostra vuole il nome di un caso e un esercizio\n" + std::string(usage);
            return false;
        }
        return find(rest[0], line.exercise, error);
    }
    if (!line.export_format.empty()) return parse_export(rest, line, error);
    if (!line.folder.empty()) {
        line.action = command_line::action_kind::classroom;
        if (rest.size() > 1) {
            error = "dopo --classe CARTELLA si può indicare al massimo un esercizio\n" + std::string(usage);
            return false;
        }
        // With no exercise named, the exercise stays empty and the class is checked on every
        // exercise.
        return rest.empty() || find(rest[0], line.exercise, error);
    }
    if (rest.size() < 2) {
        error = usage;
        return false;
    }
    // The first positional word is the exercise; the program and its arguments are all the words
    // after it.
    line.program.assign(rest.begin() + 1, rest.end());
    return find(rest[0], line.exercise, error);
}

std::string help_text() { return std::string(usage) + "\nesercizi: " + exercise_names() + "\n"; }

bool show_case(const command_line& line, std::string& out)
{
    // The exercise was already found while parsing, so the pointer is used without a check.
    const quaderno::exercise* exercise = quaderno::find_exercise(line.exercise);
    std::string names;
    for (const quaderno::dialogue_case& c : exercise->cases) {
        // Runtime cases are neither shown nor listed among the names.
        if (c.kind == quaderno::case_kind::runtime) continue;
        names += "  " + c.name + "\n";
        if (c.name != line.case_name) continue;
        out = verdicts::shown_case_heading(c.name, line.exercise);
        out += "  " + std::string(verdicts::input) + ":\n";
        for (const std::string& typed : lines_of(c.input)) out += "    " + visible(typed) + "\n";
        out += "  " + std::string(verdicts::output) + " (" + verdicts::output_key + "):\n";
        for (const std::string& written : lines_of(c.output))
            out += "    " + visible(written) + (written.ends_with('\n') ? "" : "⌁") + "\n";
        if (!c.note.empty()) out += "  " + std::string(verdicts::note) + ": " + c.note + "\n";
        return true;
    }
    // On no match, the error is followed by every non-runtime case's name, one per line.
    out = verdicts::unknown_case(line.case_name, line.exercise) + names;
    return false;
}

}  // namespace check
