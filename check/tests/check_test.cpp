// quaderno-check run as a teacher runs it: against quaderno's own programs,
// which pass, and against wrong programs written in C (fixtures/), each
// reported with its verdict and exit status.
#include "checker_run.hpp"
#include "zip_writer.hpp"

#include <testing/process.hpp>
#include <testing/pty.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

namespace {

using namespace std::chrono_literals;
using namespace std::string_view_literals;
using namespace check_tests;

std::string program(const std::string& name) { return std::string(PROGRAMS) + "/" + name; }
std::string fixture(const std::string& name) { return std::string(FIXTURES) + "/" + name; }

class own_program : public ::testing::TestWithParam<const char*> {};

// quaderno's own programs, built with AddressSanitizer in the sanitizer
// build, reserve far more address space than the memory limit allows.
#ifdef __SANITIZE_ADDRESS__
const std::vector<std::string> own_program_options = {"--memoria", "0"};
#else
const std::vector<std::string> own_program_options;
#endif

TEST_P(own_program, passes_every_case_of_the_16_bit_pc_too)
{
    std::vector<std::string> arguments = own_program_options;
    arguments.insert(arguments.end(), {"--all", "--exact", GetParam(), program(GetParam())});
    const checked run = run_checker(arguments);
    EXPECT_EQ(run.status, 0) << run.report;
    EXPECT_EQ(run.report.find("✗"), std::string::npos) << run.report;
}

INSTANTIATE_TEST_SUITE_P(quaderno, own_program,
                         ::testing::Values("longside", "midspot", "cornercheck", "boxkind", "twinscan", "upcheck",
                                           "evenodd", "hiddenpick", "guessback", "flatprice", "stockorder"));

TEST(summary, tells_how_many_cases_of_the_16_bit_pc_were_left_out)
{
    std::vector<std::string> arguments = own_program_options;
    arguments.insert(arguments.end(), {"cornercheck", program("cornercheck")});
    const checked run = run_checker(arguments);
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.report.find("tutti i 14 casi superati; 7 casi dipendono dall'aritmetica del PC a 16 bit e non "
                              "sono stati provati (--all per provarli)\n"),
              std::string::npos)
        << run.report;
}

struct fixture_case {
    const char* name;
    std::vector<std::string> options;
    const char* exercise;
    const char* fixture;
    int status;
    const char* says;  // a line, or part of one, that the report must hold
};

void PrintTo(const fixture_case& c, std::ostream* out) { *out << c.name; }

class student_program : public ::testing::TestWithParam<fixture_case> {};

TEST_P(student_program, is_reported_with_its_verdict_and_status)
{
    const fixture_case& c = GetParam();
    std::vector<std::string> arguments = c.options;
    arguments.insert(arguments.end(), {c.exercise, fixture(c.fixture)});
    const checked run = run_checker(arguments);
    EXPECT_EQ(run.status, c.status) << run.report;
    EXPECT_NE(run.report.find(c.says), std::string::npos) << run.report;
}

const std::vector<std::string> quick = {"--timeout", "0.3"};

const fixture_case fixture_cases[] = {
    {"right_in_c", {}, "longside", "longside_ok", 0, "tutti i 7 casi superati"},
    {"right_in_c_with_the_16_bit_pc", {"--all"}, "longside", "longside_ok", 0, "tutti i 9 casi superati\n"},
    // The PC's compiler did float arithmetic in double; today's does not.
    {"float_arithmetic",
     {},
     "longside",
     "longside_in_float",
     0,
     "tutti i 7 casi superati; 2 casi dipendono dall'aritmetica del PC a 16 bit"},
    {"float_arithmetic_with_the_16_bit_pc",
     {"--all"},
     "longside",
     "longside_in_float",
     1,
     "⇒ alla riga 3 il programma ha scritto 14142135765.441353 invece di 14142135623.730951\n"},
    {"missing_blank", {}, "longside", "longside_missing_blank", 1, "⇒ manca uno spazio alla fine della riga 1\n"},
    {"rounding_one_digit_off",
     {},
     "longside",
     "longside_truncates",
     1,
     "⇒ alla riga 3 il programma ha scritto 1.414213 invece di 1.414214\n"},
    {"wrong_verdict",
     {},
     "boxkind",
     "boxkind_wrong_verdict",
     1,
     "⇒ alla riga 2 il programma ha scritto «SOLIDO» invece di «CUBO»\n"},
    {"utf8_is_allowed", {}, "boxkind", "boxkind_utf8", 0, "\naccettate: lettere accentate in UTF-8\n"},
    {"utf8_under_strict",
     {"--strict"},
     "boxkind",
     "boxkind_utf8",
     1,
     "⇒ lettere accentate in UTF-8: con --strict non sono ammesse\n"},
    {"crlf_is_allowed", {}, "boxkind", "boxkind_crlf", 0, "\naccettate: a capo CR LF\n"},
    {"crlf_under_strict",
     {"--strict"},
     "boxkind",
     "boxkind_crlf",
     1,
     "⇒ a capo CR LF: con --strict non sono ammessi\n"},
    // Students' habits: a pause at the end, void main that ends with -1.
    {"pause_with_getchar", {}, "longside", "longside_pause_getchar", 0, "tutti i 7 casi superati"},
    {"pause_with_the_system_command", {}, "longside", "longside_pause_system", 0, "tutti i 7 casi superati"},
    {"void_main_ending_with_minus_1", {}, "longside", "longside_void_main", 0, "tutti i 7 casi superati"},
    {"asks_for_more", quick, "longside", "longside_asks_for_more", 1,
     "⇒ il programma aspetta ancora dati, ma i dati in ingresso del caso sono finiti\n"},
    {"never_reads", quick, "longside", "longside_never_reads", 1,
     "⇒ il programma non è terminato entro 0,3 secondi: era fermo, senza leggere né scrivere\n"},
    {"hangs", quick, "longside", "longside_hangs", 1,
     "⇒ il programma non è terminato entro 0,3 secondi: forse un ciclo infinito\n"},
    {"crashes", {}, "longside", "longside_crashes", 1, "⇒ il programma si è interrotto per un errore (segnale 11)\n"},
    // An assertion: its message, from standard error, under the verdict.
    {"assertion_fails",
     {},
     "longside",
     "longside_asserts",
     1,
     "⇒ il programma si è interrotto per un errore (segnale 6)\n    messaggi di errore del programma:\n      "},
    {"floods",
     {},
     "longside",
     "longside_floods",
     1,
     "⇒ il programma ha scritto più di un milione di caratteri: forse un ciclo infinito\n"},
    {"allocates_without_bound",
     {},
     "longside",
     "longside_allocates",
     1,
     "⇒ il programma ha usato troppa memoria: ha raggiunto il limite di 256 MiB\n"},
    // The exercise's own spellings, "corrected": the case's note says why it fails.
    {"spellings_corrected",
     {},
     "stockorder",
     "stockorder_corrected",
     1,
     "⇒ alla riga 1 il programma ha scritto «quantità» invece di «qantità»\n    nota: Nelle domande dell'esercizio "
     "«qantità» e «richisti» sono scritti proprio così"},
    {"spellings_corrected_tolerated",
     {"--tollerante"},
     "stockorder",
     "stockorder_corrected",
     0,
     "\naccettate: parole dell'esercizio scritte correttamente\n"},
    {"stockorder_right_in_c", {}, "stockorder", "stockorder_ok", 0, "tutti i 10 casi superati"},
    {"hiddenpick_right_in_c", {}, "hiddenpick", "hiddenpick_ok", 0, "entrambi i casi superati"},
    {"hiddenpick_pauses_at_the_end", {}, "hiddenpick", "hiddenpick_pauses", 0, "entrambi i casi superati"},
    {"hiddenpick_contradicts_itself",
     {},
     "hiddenpick",
     "hiddenpick_lies",
     1,
     "⇒ il programma si contraddice: ha detto «minore» per 100, ma il numero da indovinare è tra 1 e 100\n"},
    {"hiddenpick_swaps_hints",
     {},
     "hiddenpick",
     "hiddenpick_swaps_hints",
     1,
     "⇒ il programma scambia «maggiore» e «minore»: in questo esercizio «Il numero è minore» vuol dire che il numero "
     "introdotto è più piccolo di quello da indovinare"},
    {"hiddenpick_miscounts",
     {},
     "hiddenpick",
     "hiddenpick_miscounts",
     1,
     "⇒ alla riga 1 il programma ha scritto 4 invece di 3\n"},
    {"hiddenpick_of_its_own_under_exact", {"--exact"}, "hiddenpick", "hiddenpick_ok", 1, "✗ partita_completa\n"},
    {"guessback_right_in_c", {}, "guessback", "guessback_ok", 0, "l'unico caso è superato"},
    {"guessback_out_of_range",
     {},
     "guessback",
     "guessback_out_of_range",
     1,
     "⇒ il programma ha proposto 11, che non è tra 1 e 10\n"},
};

std::string fixture_name(const ::testing::TestParamInfo<fixture_case>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(fixtures, student_program, ::testing::ValuesIn(fixture_cases), fixture_name);

// The report names the program; the first case of a fault is shown in full,
// the others with the same fault named on one line.
TEST(report, shows_the_first_case_of_a_fault_and_names_the_others)
{
    const std::string missing_blank = fixture("longside_missing_blank");
    const checked run = run_checker({"longside", missing_blank});
    const std::string expected_report =
        "quaderno-check: esercizio longside, programma " + missing_blank +
        "\n"
        "✗ cateti_3_4\n"
        "    dati in ingresso:\n"
        "      3↵\n"
        "      4↵\n"
        "    uscita (↵ a capo, · spazio alla fine della riga, ⌁ fine senza a capo):\n"
        "      atteso   1 │ introduci la misura del primo cateto del triangolo rettangolo·↵\n"
        "      ricevuto 1 │ introduci la misura del primo cateto del triangolo rettangolo↵\n"
        "      " +
        std::string(74, ' ') +
        "^\n"
        "    prima differenza: riga 1, colonna 62\n"
        "    ⇒ manca uno spazio alla fine della riga 1\n"
        "    stesso errore anche in: cateti_1_1, cateti_0_0, cateto_negativo, cateti_5_12, cateti_decimali, "
        "cateti_sulla_stessa_riga\n"
        "\n"
        "nessun caso superato su 7; 2 casi dipendono dall'aritmetica del PC a 16 bit e non sono stati provati "
        "(--all per provarli)\n";
    EXPECT_EQ(run.report, expected_report);
    EXPECT_EQ(run.status, 1);
    // --verbose shows every case.
    const checked verbose = run_checker({"--verbose", "longside", missing_blank});
    EXPECT_EQ(verbose.report.find("stesso errore"), std::string::npos) << verbose.report;
    EXPECT_NE(verbose.report.find("✗ cateti_decimali\n    dati in ingresso:\n"), std::string::npos) << verbose.report;
}

TEST(junit, holds_each_case_and_the_verdict_of_each_failure)
{
    const std::string file = testing::TempDir() + "check_junit.xml";
    const checked run = run_checker({"--junit", file, "longside", fixture("longside_missing_blank")});
    EXPECT_EQ(run.status, 1);
    std::ifstream in(file);
    const std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(xml.find("<testsuite name=\"longside\" tests=\"9\" failures=\"7\" skipped=\"2\">"), std::string::npos)
        << xml;
    EXPECT_NE(
        xml.find("<testcase classname=\"longside\" name=\"cateti_3_4\">\n      <failure message=\"manca uno spazio "
                 "alla fine della riga 1\">"),
        std::string::npos)
        << xml;
    EXPECT_NE(xml.find("<testcase classname=\"longside\" name=\"cateti_grandi\">\n      <skipped message="),
              std::string::npos)
        << xml;
    std::remove(file.c_str());
}

TEST(moodle, writes_the_file_named_as_it_writes_standard_output_and_none_for_a_game)
{
    const std::string file = testing::TempDir() + "check_moodle.xml";
    const checked shown = run_checker({"--esporta", "coderunner", "longside"});
    const checked written = run_checker({"--esporta", "coderunner", "longside", file});
    EXPECT_EQ(shown.status, 0) << shown.report;
    EXPECT_EQ(written.status, 0) << written.report;
    EXPECT_EQ(written.report, "");
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), shown.report);
    std::remove(file.c_str());
    EXPECT_EQ(run_checker({"--esporta", "vpl", "guessback", file}).status, 2);
    EXPECT_FALSE(std::filesystem::exists(file));
}

// Whether the process runs: it exists and is not a zombie that its new
// parent has yet to reap.
bool runs(pid_t id)
{
    if (kill(id, 0) != 0) return false;
    std::ifstream stat("/proc/" + std::to_string(id) + "/stat");
    const std::string fields((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t name_end = fields.rfind(')');
    return name_end == std::string::npos || fields.compare(name_end + 1, 3, " Z ") != 0;
}

// What the program started is ended with it, its group killed.
TEST(student_program, is_ended_with_what_it_started)
{
    const std::string ids_file = testing::TempDir() + "check_children";
    std::remove(ids_file.c_str());
    const checked run = run_checker({"--timeout", "0.5", "longside", fixture("longside_leaves_a_child"), ids_file});
    EXPECT_EQ(run.status, 1) << run.report;
    EXPECT_NE(
        run.report.find(
            "⇒ il programma è terminato, ma ha lasciato in funzione un altro programma che ne tiene aperta l'uscita\n"),
        std::string::npos)
        << run.report;
    std::ifstream ids(ids_file);
    int children = 0;
    for (pid_t id = 0; ids >> id; ++children) EXPECT_FALSE(runs(id)) << "process " << id << " still runs";
    EXPECT_EQ(children, 7);
    std::remove(ids_file.c_str());
}

// The program's own arguments follow it: here an interpreter and its script.
TEST(student_program, may_be_a_script_run_by_its_interpreter)
{
    if (std::string_view(PYTHON).empty()) GTEST_SKIP() << "install python3";
    const checked run = run_checker({"flatprice", PYTHON, std::string(FIXTURE_SOURCES) + "/flatprice.py"});
    EXPECT_EQ(run.status, 0) << run.report;
    EXPECT_NE(run.report.find("\naccettate: lettere accentate in UTF-8\n"), std::string::npos) << run.report;
}

// Colours only on a terminal, and not when NO_COLOR is set to anything.
TEST(report, is_coloured_on_a_terminal_unless_no_color_is_set)
{
    for (const char* setting : {"NO_COLOR=", "NO_COLOR=1"}) {
        testing_support::pty_program checker(
            CHECKER, {.arguments = {"boxkind", fixture("boxkind_utf8")}, .environment = {setting}});
        if (checker.no_pty()) GTEST_SKIP() << "no pseudo-terminal";
        ASSERT_EQ(checker.error(), "");
        ASSERT_TRUE(checker.wait_exit(std::chrono::seconds(60))) << checker.screen();
        const bool coloured = std::string_view(setting) == "NO_COLOR=";
        EXPECT_EQ(checker.screen().find("\x1b[32m✓\x1b[0m punto"sv) != std::string::npos, coloured) << setting;
        EXPECT_EQ(checker.screen().find('\x1b') != std::string::npos, coloured) << setting;
    }
    const checked piped = run_checker({"boxkind", fixture("boxkind_utf8")});
    EXPECT_EQ(piped.report.find('\x1b'), std::string::npos);
}

// A student's file, a C or C++ source or a script, as a teacher names it:
// compiled with the system's compiler where it is a source, then checked,
// natively and, with MinGW's gcc and g++, under Wine. A generated source is
// a fixture with its habit's macro defined.
struct outcome {
    int status;
    const char* says;  // a line, or part of one, that the report must hold
};

struct source_case {
    const char* name;
    std::vector<std::string> options;
    const char* exercise;
    const char* file;    // the name it is saved as
    std::string source;  // empty: the fixture `file` as it is
    outcome native;
    std::optional<outcome> windows;  // where the habit means something under Wine
};

void PrintTo(const source_case& c, std::ostream* out) { *out << c.name; }

// The file of the case, written in a folder of its own for `edition`.
std::string student_file(const source_case& c, const std::string& edition)
{
    if (c.source.empty()) return std::string(FIXTURE_SOURCES) + "/" + c.file;
    const std::filesystem::path folder = std::filesystem::path(testing::TempDir()) / (edition + "_" + c.name);
    std::filesystem::create_directories(folder);
    std::ofstream(folder / c.file, std::ios::binary) << c.source;
    return (folder / c.file).string();
}

void expect_outcome(const checked& run, const outcome& wanted)
{
    EXPECT_EQ(run.status, wanted.status) << run.report;
    EXPECT_NE(run.report.find(wanted.says), std::string::npos) << run.report;
}

class student_file_program : public ::testing::TestWithParam<source_case> {};

TEST_P(student_file_program, is_compiled_or_interpreted_then_checked)
{
    const source_case& c = GetParam();
    if (std::string_view(c.file).ends_with(".py") && std::string_view(PYTHON).empty())
        GTEST_SKIP() << "install python3";
    const std::string path = student_file(c, "native");
    std::vector<std::string> arguments = c.options;
    arguments.insert(arguments.end(), {c.exercise, path});
    const checked run = run_checker(arguments);
    expect_outcome(run, c.native);
    const std::string heading = "quaderno-check: esercizio " + std::string(c.exercise) + ", programma " + path;
    if (c.native.status != 2) {
        EXPECT_TRUE(run.report.starts_with(heading)) << run.report;
    }
}

#define LEFTOVER_LINE_BREAK                                                                                            \
    "⇒ il programma non ha aspettato la risposta: probabilmente scanf(\"%c\") ha letto l'a capo rimasto dalla riga " \
    "prima; scrivi scanf(\" %c\"), con uno spazio\n"

const source_case source_cases[] = {
    {"right_source",
     {},
     "longside",
     "longside.c",
     including("RIGHT", "longside.c"),
     {0, "tutti i 7 casi superati"},
     {}},
    {"syntax_error",
     {},
     "longside",
     "syntax_error.c",
     "int main(void) { return 0 }\n",
     {1, "syntax_error.c: il programma non compila:\n    "},
     outcome{1, "syntax_error.c: il programma non compila:\n    "}},
    // A function declared and never written, and main spelt with a capital:
    // the linker's words, then what they mean.
    {"function_declared_never_written",
     {},
     "longside",
     "somma.c",
     "#include <stdio.h>\nint somma(int a, int b);\nint main(void) { printf(\"%d\\n\", somma(3, 4)); return 0; }\n",
     {1, "    ⇒ la funzione «somma» è usata ma non esiste: controlla come l'hai scritta"},
     outcome{1, "    ⇒ la funzione «somma» è usata ma non esiste: controlla come l'hai scritta"}},
    {"main_spelt_with_a_capital",
     {},
     "longside",
     "Main.c",
     "int Main(void) { return 0; }\n",
     {1, "    ⇒ manca la funzione «main», da cui il programma comincia"},
     outcome{1, "    ⇒ manca la funzione «main», da cui il programma comincia"}},
    // Dev-C++ makes a main.cpp for every program, printf or not; .C is C,
    // where `class` is a name like any other.
    {"main_cpp_written_with_printf",
     {},
     "longside",
     "main.cpp",
     including("RIGHT", "longside.c"),
     {0, "tutti i 7 casi superati"},
     outcome{0, "tutti i 7 casi superati"}},
    {"iostream",
     {},
     "longside",
     "longside_iostream.cpp",
     "",
     {0, "tutti i 7 casi superati"},
     outcome{0, "tutti i 7 casi superati"}},
    {"capital_c_is_c",
     {},
     "longside",
     "LONGSIDE.C",
     including("RIGHT", "longside.c") + "int taken(void) { int class = 3; return class; }\n",
     {0, "tutti i 7 casi superati"},
     {}},
    // The pause at the end, as Dev-C++ teaches; getch() from conio.h in C++,
    // which the checker provides where the system has none, and which under
    // Wine waits for a key that cannot be pressed, the result still in its
    // buffer.
    {"pause_with_the_system_command",
     {},
     "longside",
     "pausa.c",
     including("PAUSE_SYSTEM", "longside.c"),
     {0, "tutti i 7 casi superati"},
     {}},
    {"pause_with_getch_in_cpp",
     {"--timeout", "10"},
     "longside",
     "getch.cpp",
     including("PAUSE_GETCH", "longside.c"),
     {0, "tutti i 7 casi superati"},
     outcome{1,
             "⇒ il programma sembra aspettare che si prema un tasto (getch(), system(\"pause\")): dopo l'ultimo dato "
             "non è terminato entro 10 secondi; l'ultima riga potrebbe essere ancora nel suo buffer: scrivi "
             "fflush(stdout); prima di aspettare il tasto\n"}},
    {"answers_read_with_getch",
     {},
     "guessback",
     "guessback.c",
     including("GETCH", "guessback.c"),
     {0, "l'unico caso è superato"},
     {}},
    // system("clear") before the first words (TERM is set for the tests);
    // Wine's cls writes nothing to a pipe, Windows' a form feed.
    {"screen_cleared_at_the_start",
     {},
     "longside",
     "pulisci.c",
     including("CLEARS_SCREEN", "longside.c"),
     {0, "\naccettate: pulizia dello schermo all'inizio\n"},
     outcome{0, "tutti i 7 casi superati"}},
    {"screen_cleared_under_strict",
     {"--strict"},
     "longside",
     "pulisci.c",
     including("CLEARS_SCREEN", "longside.c"),
     {1, "⇒ pulizia dello schermo all'inizio: con --strict non è ammessa\n"},
     {}},
    {"accents_for_the_windows_console",
     {},
     "boxkind",
     "boxkind.c",
     including("CP850", "boxkind.c"),
     {0, "\naccettate: lettere accentate per la console di Windows (CP850)\n"},
     {}},
    // scanf("%c") after scanf("%d") takes the line break left over: the
    // game, and its cases with --exact, say so.
    {"answer_read_with_scanf_c",
     {"--exact"},
     "guessback",
     "guessback.c",
     including("LEFTOVER_LINE_BREAK", "guessback.c"),
     {1, LEFTOVER_LINE_BREAK "    stesso errore anche in: massimo_1_propone_sempre_1\n"},
     outcome{1, LEFTOVER_LINE_BREAK}},
    // A .py runs with Python, which Wine does not have.
    {"python_script",
     {},
     "flatprice",
     "flatprice.py",
     "",
     {0, "\naccettate: lettere accentate in UTF-8\n"},
     outcome{2, ": è uno script, ma il suo interprete py non è installato\n"}},
    // malloc refused at the limit, and the program returns 3. Wine sets no
    // limit on a job's memory and keeps no count of an ended program's, so
    // that there it passes; Windows refuses the memory and its job says so.
    {"allocates_to_the_limit",
     {},
     "longside",
     "memoria.c",
     including("ALLOCATES_TO_THE_LIMIT", "longside.c"),
     {1, "⇒ il programma ha usato troppa memoria: ha raggiunto il limite di 256 MiB\n"},
     {}},
};

std::string source_name(const ::testing::TestParamInfo<source_case>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(sources, student_file_program, ::testing::ValuesIn(source_cases), source_name);

// A program that starts processes in a loop is ended with all of them, and
// the next case runs.
TEST(student_program, that_forks_in_a_loop_is_ended_with_all_it_started)
{
    const checked run = run_checker({"--timeout", "0.3", "longside", fixture("longside_forks")});
    EXPECT_EQ(run.status, 1) << run.report;
    EXPECT_NE(run.report.find(
                  "stesso errore anche in: cateti_1_1, cateti_0_0, cateto_negativo, cateti_5_12, cateti_decimali, "
                  "cateti_sulla_stessa_riga\n"),
              std::string::npos)
        << run.report;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream name(entry.path() / "comm");
        std::string command;
        if (std::getline(name, command)) {
            EXPECT_NE(command, "longside_forks") << entry.path();
        }
    }
}

// What a student may type as a teacher says it: the exercise's name in
// capitals or with .exe, a time with a decimal comma.
TEST(command_line, takes_names_and_times_as_people_write_them)
{
    for (const char* name : {"Longside", "longside.exe", "LONGSIDE"}) {
        std::vector<std::string> arguments = own_program_options;
        arguments.insert(arguments.end(), {"--timeout", "1,5", name, program("longside")});
        const checked run = run_checker(arguments);
        EXPECT_EQ(run.status, 0) << name << "\n" << run.report;
    }
}

TEST(command_line, shows_a_case_with_its_blanks_and_line_ends)
{
    const checked run = run_checker({"--mostra", "cateti_3_4", "longside"});
    EXPECT_EQ(run.status, 0) << run.report;
    EXPECT_EQ(run.report, "caso cateti_3_4 di longside\n"
                          "  dati in ingresso:\n"
                          "    3↵\n"
                          "    4↵\n"
                          "  uscita (↵ a capo, · spazio alla fine della riga, ⌁ fine senza a capo):\n"
                          "    introduci la misura del primo cateto del triangolo rettangolo·↵\n"
                          "    introduci la misura del secondo cateto del triangolo rettangolo·↵\n"
                          "    l'ipotenusa del triangolo rettangolo e' 5.000000⌁\n");
    const checked unknown = run_checker({"--mostra", "cateti_3_5", "longside"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_TRUE(unknown.report.starts_with(
        "quaderno-check: l'esercizio longside non ha un caso chiamato cateti_3_5; i suoi casi sono:\n  cateti_3_4\n"))
        << unknown.report;
}

struct usage_case {
    const char* name;
    std::vector<std::string> arguments;
    const char* line;  // the one line on standard error
};

void PrintTo(const usage_case& c, std::ostream* out) { *out << c.name; }

class usage : public ::testing::TestWithParam<usage_case> {};

TEST_P(usage, is_an_error_of_one_line_and_status_2)
{
    const checked run = run_checker(GetParam().arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.report, GetParam().line);
}

const usage_case usage_cases[] = {
    {"unknown_exercise",
     {"boxkinds", "/bin/true"},
     "quaderno-check: esercizio sconosciuto: boxkinds (esercizi: longside, midspot, cornercheck, boxkind, twinscan, "
     "upcheck, evenodd, hiddenpick, guessback, flatprice, stockorder)\n"},
    {"program_that_cannot_start",
     {"boxkind", "/nonexistent/a.out"},
     "quaderno-check: impossibile avviare /nonexistent/a.out: il file non esiste\n"},
    {"source_that_is_not_there",
     {"boxkind", "/nonexistent/boxkind.cpp"},
     "quaderno-check: impossibile avviare /nonexistent/boxkind.cpp: il file non esiste\n"},
    {"file_that_may_not_run",
     {"boxkind", FIXTURE_SOURCES "/../checker_run.hpp"},
     "quaderno-check: impossibile avviare " FIXTURE_SOURCES
     "/../checker_run.hpp: il file non si può eseguire: non ha il permesso di esecuzione\n"},
    {"bad_timeout",
     {"--timeout", "0", "boxkind", "/bin/true"},
     "quaderno-check: --timeout vuole un numero di secondi maggiore di 0 e fino a 3600, non 0\n"},
    {"game_for_moodle",
     {"--esporta", "vpl", "hiddenpick"},
     "quaderno-check: hiddenpick è un gioco: i suoi numeri sono estratti a caso, quindi non si può scrivere come casi "
     "con dati e risultati fissi (quaderno-check lo prova giocando)\n"},
    {"unknown_moodle_format",
     {"--esporta", "pdf", "boxkind"},
     "quaderno-check: --esporta vuole vpl o coderunner, non pdf\n"},
};

std::string usage_name(const ::testing::TestParamInfo<usage_case>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(errors, usage, ::testing::ValuesIn(usage_cases), usage_name);

// The Windows checker under Wine, against the Windows programs: set by the
// Windows tests (windows.cmake) as "<launcher>|<quaderno-check.exe>|<programs dir>".
struct windows_checker {
    std::string launcher, checker, programs;
};

std::optional<windows_checker> windows_edition()
{
    const char* setting = std::getenv("QUADERNO_CHECK_WINDOWS");
    if (setting == nullptr || *setting == '\0') return std::nullopt;
    const std::string fields = setting;
    const std::size_t first = fields.find('|');
    const std::size_t second = fields.find('|', first + 1);
    return windows_checker{fields.substr(0, first), fields.substr(first + 1, second - first - 1),
                           fields.substr(second + 1)};
}

// Returns the name Windows gives a file of this system under Wine: drive Z:
// is the root.
std::string windows_path(const std::string& path)
{
    std::string name = "Z:" + std::filesystem::weakly_canonical(path).string();
    std::replace(name.begin(), name.end(), '/', '\\');
    return name;
}

checked run_windows_checker(const windows_checker& windows, std::vector<std::string> arguments)
{
    testing_support::run_options options;
    // Wine starts each program slowly: a generous time limit per case.
    arguments.insert(arguments.begin(), {windows.checker, "--timeout", "20"});
    options.arguments = arguments;
    options.timeout = 300s;
    options.no_input = true;
    const auto no_input = [](char*, std::size_t) { return std::size_t{0}; };
    testing_support::run_result run = testing_support::run_streaming(windows.launcher, no_input, options);
    if (testing_support::wine_started_nothing(windows.launcher, run))
        run = testing_support::run_streaming(windows.launcher, no_input, options);
    // The report is text, with Windows line breaks.
    std::string report = run.output + run.errors;
    std::erase(report, '\r');
    return {run.exit_status, report};
}

// A blank, and a letter outside the ANSI code page, which argv would lose.
TEST(windows, passes_a_program_whose_path_has_a_blank_and_a_letter_outside_windows_1252)
{
    const auto windows = windows_edition();
    if (!windows) GTEST_SKIP() << "only in the Windows tests";
    const std::filesystem::path folder = std::filesystem::path(testing::TempDir()) / "programma di Łucja con spazio";
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(windows->programs + "/longside.exe", folder / "long side.exe",
                               std::filesystem::copy_options::overwrite_existing);
    const checked run = run_windows_checker(*windows, {"longside", (folder / "long side.exe").string()});
    EXPECT_EQ(run.status, 0) << run.report;
    EXPECT_NE(run.report.find("\ntutti i 7 casi superati;"), std::string::npos) << run.report;
}

TEST(windows, reports_a_wrong_program)
{
    const auto windows = windows_edition();
    if (!windows) GTEST_SKIP() << "only in the Windows tests";
    const checked run = run_windows_checker(*windows, {"twinscan", windows->programs + "/upcheck.exe"});
    EXPECT_EQ(run.status, 1) << run.report;
    EXPECT_NE(run.report.find("⇒ alla riga 2 il programma ha scritto «I» invece di «NON»\n"), std::string::npos)
        << run.report;
}

// --memoria 0 is no limit, which no program is near: once, every program's
// peak was found at or past it.
TEST(windows, without_a_memory_limit_a_program_is_never_out_of_memory)
{
    const auto windows = windows_edition();
    if (!windows) GTEST_SKIP() << "only in the Windows tests";
    const checked run =
        run_windows_checker(*windows, {"--memoria", "0", "longside", windows->programs + "/longside.exe"});
    EXPECT_EQ(run.status, 0) << run.report;
    EXPECT_NE(run.report.find("\ntutti i 7 casi superati;"), std::string::npos) << run.report;
}

// cmd.exe, given its arguments one by one, ends as a program that an access
// violation ends.
TEST(windows, reports_a_crash_by_its_exception)
{
    const auto windows = windows_edition();
    if (!windows) GTEST_SKIP() << "only in the Windows tests";
    const checked run = run_windows_checker(*windows, {"longside", "cmd", "/c", "exit", "-1073741819"});
    EXPECT_EQ(run.status, 1) << run.report;
    EXPECT_NE(run.report.find("⇒ il programma si è interrotto per un errore (eccezione 0xC0000005)\n"),
              std::string::npos)
        << run.report;
}

// A right program that ends with system("pause"), as Dev-C++ teaches.
TEST(windows, passes_a_right_program_that_pauses_at_the_end)
{
    const auto windows = windows_edition();
    if (!windows) GTEST_SKIP() << "only in the Windows tests";
    const checked run =
        run_windows_checker(*windows, {"longside", windows->programs + "/../test-bin/longside_pause_system.exe"});
    EXPECT_EQ(run.status, 0) << run.report;
    EXPECT_NE(run.report.find("\ntutti i 7 casi superati;"), std::string::npos) << run.report;
    EXPECT_NE(run.report.find("pausa alla fine («"), std::string::npos) << run.report;
}

// twinscan as Dev-C++ teaches it: the screen cleared first, system("pause")
// at the end, its result held in the C library's buffer until it ends.
// Wine tells no wait, so the pause's text may come after the silence taken
// for the wait at the end; every case passes, three checks in a row. (The
// clear writes nothing on a pipe under Wine; Windows' own cmd.exe writes
// a form feed there.)
TEST(windows, passes_a_right_program_that_clears_the_screen_and_pauses_three_times_in_a_row)
{
    const auto windows = windows_edition();
    if (!windows) GTEST_SKIP() << "only in the Windows tests";
    for (int time = 1; time <= 3; ++time) {
        const checked run = run_windows_checker(
            *windows, {"twinscan", windows->programs + "/../test-bin/twinscan_clears_and_pauses.exe"});
        EXPECT_EQ(run.status, 0) << "check " << time << "\n" << run.report;
        EXPECT_NE(run.report.find("\ntutti i 15 casi superati\n"), std::string::npos) << run.report;
        EXPECT_NE(run.report.find("pausa alla fine («"), std::string::npos) << run.report;
    }
}

// The students' files of the table above, compiled by quaderno-check.exe
// with MinGW's gcc and g++.
class windows_student_file : public ::testing::TestWithParam<source_case> {};

TEST_P(windows_student_file, is_compiled_with_mingw_then_checked)
{
    const auto windows = windows_edition();
    if (!windows) GTEST_SKIP() << "only in the Windows tests";
    const source_case& c = GetParam();
    // MinGW's gcc.exe and g++.exe, as Dev-C++ puts them, on the PATH of the
    // checker under Wine (which elsewhere has no compiler).
    setenv("WINEPATH", windows_path(windows->programs + "/../test-bin/mingw").c_str(), 1);
    std::vector<std::string> arguments = c.options;
    arguments.insert(arguments.end(), {c.exercise, windows_path(student_file(c, "windows"))});
    expect_outcome(run_windows_checker(*windows, arguments), *c.windows);
}

std::vector<source_case> under_wine()
{
    std::vector<source_case> cases;
    std::copy_if(std::begin(source_cases), std::end(source_cases), std::back_inserter(cases),
                 [](const source_case& c) { return c.windows.has_value(); });
    return cases;
}

INSTANTIATE_TEST_SUITE_P(windows, windows_student_file, ::testing::ValuesIn(under_wine()), source_name);

TEST(windows, plays_hiddenpick)
{
    const auto windows = windows_edition();
    if (!windows) GTEST_SKIP() << "only in the Windows tests";
    const checked run = run_windows_checker(*windows, {"hiddenpick", windows->programs + "/hiddenpick.exe"});
    EXPECT_EQ(run.status, 0) << run.report;
    EXPECT_NE(run.report.find("\nentrambi i casi superati\n"), std::string::npos) << run.report;
}

// Moodle's download of a class, its own name and its students' holding
// letters outside ASCII, in UTF-8 and in CP437, read as on Linux. Wine has
// no C compiler: each program cannot start, and the names are what is seen.
TEST(windows, reads_a_class_zip_whose_names_have_accents)
{
    const auto windows = windows_edition();
    if (!windows) GTEST_SKIP() << "only in the Windows tests";
    const std::filesystem::path folder = std::filesystem::path(testing::TempDir()) / "consegne di Łucja";
    std::filesystem::create_directories(folder);
    const std::filesystem::path zip = folder / "3B è qui.zip";
    const std::string source = "int main(void) { return 0; }\n";
    std::ofstream(zip, std::ios::binary) << zip_of(
        {{"Niccolò Rossi_1_assignsubmission_file/lati.c", source, true},
         {"Nicol\x8A Bianchi_2_assignsubmission_file_lati.c", source, false}});
    const checked run = run_windows_checker(*windows, {"--classe", zip.string(), "longside"});
    EXPECT_EQ(run.status, 1) << run.report;
    EXPECT_NE(run.report.find("\nNiccolò Rossi   non si avvia\nNicolè Bianchi  non si avvia\n"), std::string::npos)
        << run.report;
}

}  // namespace
