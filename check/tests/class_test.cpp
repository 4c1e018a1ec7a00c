// quaderno-check --classe: a class's folder or zip archive checked at once,
// as a teacher runs it: the table, the faults the class shares, the programs
// too alike and the files not checked on the terminal, the CSV and the HTML
// page, the line that tells how far it has gone, and the exit status. The
// page in a browser is class_page.test.js.
#include "checker_run.hpp"
#include "zip_writer.hpp"

#include <testing/pty.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace {

using namespace check_tests;
using namespace std::string_literals;
namespace fs = std::filesystem;

const bool with_python = !std::string_view(PYTHON).empty();

// A folder of its own under the tests' temporary folder, empty.
fs::path fresh_folder(const std::string& name)
{
    const fs::path folder = fs::path(testing::TempDir()) / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

void write(const fs::path& file, const std::string& text)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

std::string read(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A right solution: fixtures/class/<exercise>.c.
std::string right(const std::string& exercise)
{
    return "#include \"" + std::string(FIXTURE_SOURCES) + "/class/" + exercise + ".c\"\n";
}

const char* const syntax_error = "int main(void) { return 0 }\n";

// The text between `from` and the first `to` after it; empty when `from` is
// not there.
std::string between(const std::string& text, const std::string& from, const std::string& to)
{
    const std::size_t start = text.find(from);
    if (start == std::string::npos) return "";
    return text.substr(start, text.find(to, start) - start);
}

// Four students: anna right in all she did; bruno missing a blank in
// longside, with a wrong verdict in boxkind and no hiddenpick; carla missing
// the same blank, with a boxkind that does not compile; dario with longside
// in C++ and flatprice in Python (left out where there is no python3, which
// makes it missing), which runs with python3 as no --con says otherwise.
TEST(classe, of_folders_is_shown_as_a_table_its_shared_faults_a_csv_and_a_page)
{
    const fs::path folder = fresh_folder("classe_di_cartelle");
    for (const char* exercise : {"longside", "boxkind", "hiddenpick", "flatprice"})
        write(folder / "anna" / (std::string(exercise) + ".c"), right(exercise));
    write(folder / "bruno/longside.c", including("MISSING_BLANK", "longside.c"));
    write(folder / "bruno/boxkind.c", including("WRONG_VERDICT", "boxkind.c"));
    write(folder / "bruno/flatprice.c", right("flatprice"));
    write(folder / "carla/longside.c", including("MISSING_BLANK", "longside.c"));
    write(folder / "carla/boxkind.c", syntax_error);
    write(folder / "carla/hiddenpick.c", right("hiddenpick"));
    write(folder / "carla/flatprice.c", right("flatprice"));
    for (const char* exercise : {"boxkind", "hiddenpick"})
        write(folder / "dario" / (std::string(exercise) + ".c"), right(exercise));
    fs::copy_file(fs::path(FIXTURE_SOURCES) / "longside_iostream.cpp", folder / "dario/Longside.cpp");
    // Notes that are no program.
    write(folder / "dario/appunti.txt", "longside: ricordarsi lo spazio\n");
    if (with_python) fs::copy_file(fs::path(FIXTURE_SOURCES) / "flatprice.py", folder / "dario/flatprice.py");

    const fs::path page = folder / "classe.html";
    const fs::path table = folder / "classe.csv";
    const checked run = run_checker({"--html", page.string(), "--csv", table.string(), "--classe", folder.string()});

    const std::string dario_flatprice = with_python ? "✓" : "—";
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.report, "studente  longside     boxkind      hiddenpick   flatprice\n"
                          "anna      ✓            ✓            ✓            ✓\n"
                          "bruno     0/7          18/21        —            ✓\n"
                          "carla     0/7          non compila  ✓            ✓\n"
                          "dario     ✓            ✓            ✓            " +
                              dario_flatprice +
                              "\n\n"
                              "2 studenti: manca uno spazio alla fine della riga 1 (longside)\n"
                              "1 studente: alla riga 2 il programma ha scritto «SOLIDO» invece di «CUBO» (boxkind)\n"
                              "1 studente: il programma non compila (boxkind)\n\n" +
                              (with_python ? "11 programmi su 15" : "10 programmi su 14") + " superano tutti i casi\n");

    // "7 su 9", as "7/9" would be read as a date.
    const std::string dario_row = with_python ? "dario;tutti superati;tutti superati;tutti superati;tutti superati"
                                              : "dario;tutti superati;tutti superati;tutti superati;non consegnato";
    EXPECT_EQ(read(table), "\xEF\xBB\xBFstudente;longside;boxkind;hiddenpick;flatprice\r\n"
                           "anna;tutti superati;tutti superati;tutti superati;tutti superati\r\n"
                           "bruno;0 su 7;18 su 21;non consegnato;tutti superati\r\n"
                           "carla;0 su 7;non compila;tutti superati;tutti superati\r\n" +
                               dario_row + "\r\n");

    const std::string html = read(page);
    EXPECT_TRUE(html.starts_with("<!doctype html>\n<html lang=\"it\">")) << html;
    // Nothing from outside: no address, and links only within the page.
    for (const char* outside : {"http:", "https:", " src=", "<link", "@import", "url("})
        EXPECT_EQ(html.find(outside), std::string::npos) << outside;
    for (std::size_t link = html.find("href=\""); link != std::string::npos; link = html.find("href=\"", link + 1))
        EXPECT_EQ(html.compare(link, 7, "href=\"#"), 0) << html.substr(link, 40);
    // Each cell links to that program's report.
    EXPECT_NE(html.find("<tr><th scope=\"row\"><a href=\"#studente-2\">bruno</a></th><td class=\"ko\"><a "
                        "href=\"#studente-2-longside\">0/7</a></td><td class=\"ko\"><a "
                        "href=\"#studente-2-boxkind\">18/21</a></td><td>—"),
              std::string::npos)
        << html;
    EXPECT_NE(html.find("<li>2 studenti: manca uno spazio alla fine della riga 1 (longside)<br>"
                        "<a href=\"#studente-2\">bruno</a>, <a href=\"#studente-3\">carla</a></li>"),
              std::string::npos)
        << html;
    // The class and the date head the page.
    const std::string heading = between(html, "<h1>", "</h1>");
    EXPECT_TRUE(heading.starts_with("<h1>Classe classe_di_cartelle, ")) << heading;
    EXPECT_NE(html.find("<title>" + heading.substr(4) + " — quaderno-check</title>"), std::string::npos) << html;
    // Each student's reports folded under their name, each fault once with
    // the cases it was found in: bruno's three, carla's compiler messages.
    const std::string bruno = between(html, "<details id=\"studente-2\">\n<summary>bruno</summary>", "</details>");
    EXPECT_NE(bruno.find("<section id=\"studente-2-longside\">\n<h3>bruno, longside: 0/7</h3>"), std::string::npos)
        << html;
    EXPECT_NE(bruno.find("<li><strong>manca uno spazio alla fine della riga 1</strong><br>in 7 casi: cateti_3_4, "),
              std::string::npos)
        << bruno;
    EXPECT_EQ(bruno.find("<strong>manca uno spazio", bruno.find("<strong>manca uno spazio") + 1), std::string::npos)
        << bruno;
    EXPECT_NE(bruno.find("<section id=\"studente-2-flatprice\">"), std::string::npos) << bruno;
    EXPECT_EQ(bruno.find("hiddenpick"), std::string::npos) << bruno;
    const std::string carla = between(html, "<details id=\"studente-3\">\n<summary>carla</summary>", "</details>");
    EXPECT_NE(carla.find("boxkind.c: il programma non compila:\n    "), std::string::npos) << html;
    EXPECT_NE(html.find("<details id=\"studente-4\">\n<summary>dario</summary>"), std::string::npos) << html;
}

// For one exercise, the folder's files are the students' programs; a file
// that is no program is no student.
TEST(classe, of_one_exercise_takes_each_file_as_a_student)
{
    const fs::path folder = fresh_folder("classe_di_longside");
    write(folder / "mario.c", right("longside"));
    write(folder / "giulia.c", right("longside"));
    write(folder / "leggimi.txt", "consegne di longside\n");
    const checked passing = run_checker({"--classe", folder.string(), "longside"});
    EXPECT_EQ(passing.status, 0);
    EXPECT_EQ(passing.report, "studente  longside\n"
                              "giulia    ✓\n"
                              "mario     ✓\n\n"
                              "entrambi i programmi superano tutti i casi\n");

    write(folder / "luca.c", including("MISSING_BLANK", "longside.c"));
    const checked failing = run_checker({"--classe", folder.string(), "Longside"});
    EXPECT_EQ(failing.status, 1);
    EXPECT_NE(failing.report.find("luca      0/7\n"), std::string::npos) << failing.report;
    EXPECT_NE(failing.report.find("\n1 studente: manca uno spazio alla fine della riga 1 (longside)\n"),
              std::string::npos)
        << failing.report;
}

TEST(classe, given_wrongly_is_a_usage_error_of_one_line)
{
    const fs::path folder = fresh_folder("classe_sbagliata");
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--classe", (folder / "manca").string()},
          std::vector<std::string>{"--classe", folder.string(), "longsides"}}) {
        const checked run = run_checker(arguments);
        EXPECT_EQ(run.status, 2) << arguments.back();
        EXPECT_TRUE(run.report.starts_with("quaderno-check: ")) << run.report;
        EXPECT_EQ(run.report.find('\n'), run.report.size() - 1) << run.report;
    }
}

// The fixture class of fixtures/copies/stockorder, as Moodle names its
// students: "Matteo", and "Niccolò" for nicola, who copied matteo's program.
// Federico's and gabriele's wait for a key at the end, and are checked at
// once with the others: each sees its input end though other programs start
// meanwhile.
struct handed_in {
    std::string student;
    std::string source;
};

std::vector<handed_in> stockorder_class()
{
    std::vector<handed_in> students;
    for (const auto& file : fs::directory_iterator(fs::path(FIXTURE_SOURCES) / "copies/stockorder")) {
        std::string name = file.path().stem().string();
        name[0] = static_cast<char>(name[0] - 'a' + 'A');
        students.push_back({name == "Nicola" ? "Niccolò" : name, read(file.path())});
    }
    std::sort(students.begin(), students.end(), [](const auto& a, const auto& b) { return a.student < b.student; });
    return students;
}

// Moodle's id of the i-th student, and the name of their submission.
std::string submission(const std::string& student, std::size_t i)
{
    std::string name = student + "_";
    name += std::to_string(1000 + i);
    return name + "_assignsubmission_file";
}

// The same class handed in on Moodle, downloaded with folders on (names in
// UTF-8), with folders off (names in CP437, as older tools write them), and
// unzipped into a folder: the same table and the same pair, which is named.
TEST(classe, from_moodle_zipped_or_unzipped_gives_the_same_table_and_pair)
{
    const fs::path folder = fresh_folder("classe_da_moodle");
    const std::vector<handed_in> students = stockorder_class();
    std::vector<zip_member> with_folders, without_folders;
    for (std::size_t i = 0; i < students.size(); ++i) {
        // Each names their file as they like.
        const std::string file = i % 2 == 0 ? "magazzino.c" : "stockorder.c";
        const std::string& student = students[i].student;
        with_folders.push_back({submission(student, i) + "/" + file, students[i].source});
        const std::string in_cp437 = student == "Niccolò" ? "Niccol\x95" : student;
        without_folders.push_back({submission(in_cp437, i) + "_" + file, students[i].source, false});
        write(folder / "cartelle" / submission(student, i) / file, students[i].source);
    }
    std::ofstream(folder / "cartelle.zip", std::ios::binary) << zip_of(with_folders);
    std::ofstream(folder / "senza_cartelle.zip", std::ios::binary) << zip_of(without_folders);

    const fs::path table = folder / "classe.csv";
    const checked unzipped =
        run_checker({"--csv", table.string(), "--classe", (folder / "cartelle").string(), "stockorder"});
    EXPECT_EQ(unzipped.status, 0) << unzipped.report;
    EXPECT_NE(unzipped.report.find("\nNiccolò    ✓\n"), std::string::npos) << unzipped.report;
    EXPECT_NE(unzipped.report.find("\n\nprogrammi molto simili: da guardare — Matteo e Niccolò (stockorder)\n"
                                   "  righe insolite in comune:\n"
                                   "    Matteo  16 │ evaso = 1;\n"
                                   "    Niccolò 15 │ ok=1;\n"),
              std::string::npos)
        << unzipped.report;
    EXPECT_NE(unzipped.report.find("  stesso commento: «controllo se la merce basta per l'ordine»\n\n"
                                   "tutti i 21 programmi superano tutti i casi\n"),
              std::string::npos)
        << unzipped.report;
    EXPECT_EQ(unzipped.report.find("File non provati"), std::string::npos) << unzipped.report;
    for (const char* zip : {"cartelle.zip", "senza_cartelle.zip"}) {
        const checked zipped = run_checker({"--classe", (folder / zip).string(), "stockorder"});
        EXPECT_EQ(zipped.status, 0) << zip;
        EXPECT_EQ(zipped.report, unzipped.report) << zip;
    }

    // The pairs follow the table in the CSV, after a blank row.
    const std::string csv = read(table);
    EXPECT_TRUE(csv.starts_with("\xEF\xBB\xBFstudente;stockorder\r\nAlessia;tutti superati\r\n")) << csv;
    EXPECT_TRUE(csv.ends_with("Valentina;tutti superati\r\n\r\n"
                              "programmi molto simili: da guardare\r\n"
                              "esercizio;studente;studente;in comune\r\n"
                              "stockorder;Matteo;Niccolò;5 righe insolite, 1 commento uguale\r\n"))
        << csv;
}

// An archive from outside: a damaged file, one that claims to be small and
// expands without end, files that are no source, a name that leads out of
// the archive. Each is told and left out; the rest is checked, and nothing
// is written where the names lead.
TEST(classe, from_a_zip_tells_what_it_leaves_out_and_checks_the_rest)
{
    const fs::path folder = fresh_folder("classe_da_fuori") / "consegne";
    fs::create_directories(folder);
    const std::string source = right("longside");
    const fs::path zip = folder / "longside.zip";
    std::ofstream(zip, std::ios::binary) << zip_of({
        {"Anna Bianchi_1_assignsubmission_file/longside.c", source},
        {"Bruno Verdi_2_assignsubmission_file/longside.c", source + std::string(3000, ' '), true, true},
        {"Carla Neri_3_assignsubmission_file/longside.c", std::string(3'000'000, '\n'), true, false, 300},
        {"Dario Rossi_4_assignsubmission_file/longside.exe", "MZ"},
        {"Dario Rossi_4_assignsubmission_file/relazione.pdf", "%PDF-1.4"},
        {"../../fuori/longside.c", source},
    });
    const checked run = run_checker({"--classe", zip.string(), "longside"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.report, "studente      longside\n"
                          "Anna Bianchi  ✓\n"
                          "Bruno Verdi   —\n"
                          "Carla Neri    —\n"
                          "Dario Rossi   —\n\n"
                          "File non provati:\n"
                          "  ../../fuori/longside.c: il nome porta fuori dall'archivio: saltato\n"
                          "  Bruno Verdi: longside.c: nell'archivio è danneggiato: saltato\n"
                          "  Carla Neri: longside.c: supera 1 MB, troppo per un sorgente: saltato\n"
                          "  Dario Rossi: longside.exe: non è un sorgente C o C++\n"
                          "  Dario Rossi: relazione.pdf: non è un sorgente C o C++\n\n"
                          "l'unico programma supera tutti i casi\n");
    EXPECT_FALSE(fs::exists(folder.parent_path().parent_path() / "fuori"));
    EXPECT_FALSE(fs::exists(fs::temp_directory_path().parent_path() / "fuori"));
}

// On a terminal, one line tells how far the check has gone, rewritten in
// place and cleared at the end; on a pipe, nothing of it.
TEST(classe, tells_how_far_it_has_gone_on_a_terminal_only)
{
    const fs::path folder = fresh_folder("classe_in_corso");
    write(folder / "anna.c", right("longside"));
    write(folder / "bruno.c", right("longside"));
    const std::vector<std::string> arguments = {"-j", "1", "--classe", folder.string(), "longside"};
    testing_support::pty_program checker(CHECKER, {.arguments = arguments, .output_on_pipe = true});
    ASSERT_STARTED(checker);
    ASSERT_TRUE(checker.wait_exit(std::chrono::seconds(120))) << checker.screen();
    EXPECT_EQ(checker.exit_status(), 0) << checker.piped();
    EXPECT_EQ(checker.screen(), "\r1 di 2 programmi — anna, longside\r2 di 2 programmi — bruno, longside\r" +
                                    std::string(34, ' ') + "\r");
    EXPECT_TRUE(checker.piped().starts_with("studente  longside\n")) << checker.piped();

    const checked piped = run_checker(arguments);
    EXPECT_EQ(piped.report,
              "studente  longside\nanna      ✓\nbruno     ✓\n\nentrambi i programmi superano tutti i casi\n");
}

}  // namespace
