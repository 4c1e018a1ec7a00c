// quaderno-check: runs a student's program through an exercise's dialogues
// and tells, in Italian, where it differs from the exercise.
//
//   quaderno-check [--all] [--strict] [--exact] [--timeout SECONDS] [--junit FILE] [--verbose]
//                  EXERCISE PROGRAM [ARGUMENTS...]
//
// Exit status: 0 when every case passes, 1 when one fails, 2 on a usage
// error (said in one line on standard error).
#include "checker.hpp"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string_view>

namespace {

constexpr const char* usage =
    "uso: quaderno-check [--all] [--strict] [--exact] [--timeout SECONDI] [--junit FILE] [--verbose] "
    "ESERCIZIO PROGRAMMA [ARGOMENTI...]";

int usage_error(const std::string& message)
{
    std::cerr << "quaderno-check: " << message << "\n";
    return 2;
}

std::string exercise_names()
{
    std::string names;
    for (const check::exercise& e : check::all_exercises()) names += (names.empty() ? "" : ", ") + std::string(e.name);
    return names;
}

// Whether the report goes to a terminal that wants colour.
bool wants_colour()
{
    const char* no_colour = std::getenv("NO_COLOR");
    return check::os::output_is_terminal() && (no_colour == nullptr || *no_colour == '\0');
}

// Reads a time in seconds ("2", "0.5"); false when it is none.
bool parse_seconds(const std::string& text, std::chrono::milliseconds& out)
{
    char* end = nullptr;
    const double seconds = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !(seconds > 0) || seconds > 3600) return false;
    out = std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> words = check::os::arguments(argc, argv);
    const std::size_t count = words.size();
    check::os::show_utf8();
    check::options options;
    std::string junit;
    bool verbose = false;
    std::size_t i = 0;
    for (; i < count && words[i].starts_with("--"); ++i) {
        const std::string_view option = words[i];
        if (option == "--all") {
            options.all = true;
        } else if (option == "--strict") {
            options.strict = true;
        } else if (option == "--exact") {
            options.exact = true;
        } else if (option == "--verbose") {
            verbose = true;
        } else if (option == "--help") {
            std::cout << usage << "\nesercizi: " << exercise_names() << "\n";
            return 0;
        } else if (option == "--timeout" || option == "--junit") {
            if (i + 1 == count) return usage_error(std::string(option) + " vuole un valore");
            const std::string value = words[++i];
            if (option == "--junit")
                junit = value;
            else if (!parse_seconds(value, options.limits.timeout))
                return usage_error("--timeout vuole dei secondi maggiori di zero, non " + value);
        } else {
            return usage_error("opzione sconosciuta " + std::string(option) + " (" + usage + ")");
        }
    }
    if (count - i < 2) return usage_error(usage);
    const check::exercise* exercise = check::find_exercise(words[i]);
    if (exercise == nullptr)
        return usage_error("esercizio sconosciuto: " + words[i] + " (esercizi: " + exercise_names() + ")");
    const std::vector<std::string> command(words.begin() + static_cast<std::ptrdiff_t>(i) + 1, words.end());

    check::summary summary;
    std::string error;
    if (!check::check_program(*exercise, command, options, summary, error))
        return usage_error("impossibile avviare " + command[0] + ": " + error);
    check::write_report(std::cout, summary, wants_colour(), verbose);
    if (!junit.empty()) {
        std::ofstream file(junit);
        check::write_junit(file, summary);
        if (!file) return usage_error("impossibile scrivere " + junit);
    }
    for (const check::case_result& r : summary.results)
        if (!r.passed) return 1;
    return 0;
}
