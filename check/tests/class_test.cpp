// quaderno-check --classe: a class's folder checked at once, as a teacher
// runs it: the table and the faults the class shares on the terminal, the
// CSV and the HTML page, and the exit status. The page is kept in the build
// folder (CLASS_PAGE) for the browser test, class_page.test.js.
#include "checker_run.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace {

using namespace check_tests;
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
    EXPECT_NE(html.find("<tr><th scope=\"row\"><a href=\"#studente-2\">bruno</a></th><td class=\"ko\">0/7</td>"
                        "<td class=\"ko\">18/21</td><td>—"),
              std::string::npos)
        << html;
    EXPECT_NE(html.find("<li>2 studenti: manca uno spazio alla fine della riga 1 (longside)<br>"
                        "<a href=\"#studente-2\">bruno</a>, <a href=\"#studente-3\">carla</a></li>"),
              std::string::npos)
        << html;
    // Each student's reports folded under their name: bruno's three, carla's
    // compiler messages.
    const std::string bruno = between(html, "<details id=\"studente-2\">\n<summary>bruno</summary>", "</details>");
    EXPECT_NE(bruno.find("esercizio longside"), std::string::npos) << html;
    EXPECT_NE(bruno.find("⇒ manca uno spazio alla fine della riga 1"), std::string::npos) << bruno;
    EXPECT_NE(bruno.find("esercizio flatprice"), std::string::npos) << bruno;
    EXPECT_EQ(bruno.find("esercizio hiddenpick"), std::string::npos) << bruno;
    const std::string carla = between(html, "<details id=\"studente-3\">\n<summary>carla</summary>", "</details>");
    EXPECT_NE(carla.find("boxkind.c: il programma non compila:\n    "), std::string::npos) << html;
    EXPECT_NE(html.find("<details id=\"studente-4\">\n<summary>dario</summary>"), std::string::npos) << html;

    // Kept for the browser test, whole once it is there.
    fs::copy_file(page, CLASS_PAGE ".part", fs::copy_options::overwrite_existing);
    fs::rename(CLASS_PAGE ".part", CLASS_PAGE);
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

}  // namespace
