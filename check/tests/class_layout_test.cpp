// A class's files sorted into students and programs (check/core/
// class_layout.hpp), from their paths alone: Moodle's download with
// folders on and off, a folder per student, a file per student, a zip's
// names that lead outside or come from a Mac, and what is told of the files
// left out.
#include <check/core/class_layout.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace check;

// One row of the table: the files handed to lay_out_class, the options it is given, and what it
// must return, with each program and notice flattened into one pipe-joined string so that a whole
// list compares with a single EXPECT_EQ and a mismatch prints readably.
struct layout_case {
    const char* name;
    std::vector<class_file> files;
    // The struct has no name, so the option constants below reach its type through decltype; its
    // three fields are passed to lay_out_class in this order.
    struct {
        const char* exercise;
        bool scripts;
        bool archive;
    } options;
    std::vector<std::string> students;
    // Compared in exactly the order lay_out_class returns them, which need not be the order of the
    // files: in two cases boxkind.c is given before longside.c, yet longside is expected first.
    std::vector<std::string> programs;  // "student|exercise|path"
    // The student part is empty where no student could be assigned, as for each unsafe_name notice
    // in the case of names that lead out of the archive.
    std::vector<std::string> notices;   // "student|file|kind"
};

// Turns a kind into its name so a failing comparison shows words, not numbers; any kind not listed
// here prints as "other", so no row of the table can expect it.
std::string kind_name(notice_kind kind)
{
    switch (kind) {
    case notice_kind::not_a_program: return "not_a_program";
    case notice_kind::not_a_source: return "not_a_source";
    case notice_kind::not_an_exercise: return "not_an_exercise";
    case notice_kind::not_tried: return "not_tried";
    case notice_kind::no_student: return "no_student";
    case notice_kind::unsafe_name: return "unsafe_name";
    default: return "other";
    }
}

// Scripts are off in all four sets; the third field says whether the files came from an archive,
// which changes the outcome: in an archive bruno's a.exe is only told as not_a_source, while a
// folder's flagged bruno/boxkind is taken as his program.
constexpr auto one_exercise = decltype(layout_case::options){"stockorder", false, false};
constexpr auto one_exercise_zipped = decltype(layout_case::options){"stockorder", false, true};
constexpr auto every_exercise = decltype(layout_case::options){"", false, false};
constexpr auto every_exercise_zipped = decltype(layout_case::options){"", false, true};

// Each case lists its students sorted, and two students sharing a name get their Moodle id in
// brackets, as Mario Rossi (1) and (2).
const layout_case cases[] = {
    {"moodle_with_folders_takes_each_students_one_source_whatever_its_name",
     {{"Mario Rossi_123456_assignsubmission_file/stockorder.c"},
      {"Giulia Bianchi_654321_assignsubmission_file_/main.c"},
      {"Giulia Bianchi_654321_assignsubmission_file_/relazione.docx"},
      {"Luca Neri_111_assignsubmission_onlinetext_/onlinetext.html"}},
     one_exercise_zipped,
     {"Giulia Bianchi", "Luca Neri", "Mario Rossi"},
     {"Giulia Bianchi|stockorder|Giulia Bianchi_654321_assignsubmission_file_/main.c",
      "Mario Rossi|stockorder|Mario Rossi_123456_assignsubmission_file/stockorder.c"},
     {"Giulia Bianchi|relazione.docx|not_a_source", "Luca Neri|onlinetext.html|not_a_source"}},
    {"moodle_without_folders_names_the_file_after_the_submission",
     {{"Mario Rossi_123456_assignsubmission_file_stockorder.c"},
      {"Giulia Bianchi_654321_assignsubmission_file_mio_programma.c"},
      {"Niccolò Dell'Acqua_7_assignsubmission_file_magazzino.C"}},
     one_exercise_zipped,
     {"Giulia Bianchi", "Mario Rossi", "Niccolò Dell'Acqua"},
     {"Giulia Bianchi|stockorder|Giulia Bianchi_654321_assignsubmission_file_mio_programma.c",
      "Mario Rossi|stockorder|Mario Rossi_123456_assignsubmission_file_stockorder.c",
      "Niccolò Dell'Acqua|stockorder|Niccolò Dell'Acqua_7_assignsubmission_file_magazzino.C"},
     {}},
    {"moodle_of_every_exercise_reads_the_exercise_from_the_name",
     {{"Mario Rossi_1_assignsubmission_file/boxkind.c"},
      {"Mario Rossi_1_assignsubmission_file/Longside.c"},
      {"Mario Rossi_1_assignsubmission_file/esercizio3.c"}},
     every_exercise,
     {"Mario Rossi"},
     {"Mario Rossi|longside|Mario Rossi_1_assignsubmission_file/Longside.c",
      "Mario Rossi|boxkind|Mario Rossi_1_assignsubmission_file/boxkind.c"},
     {"Mario Rossi|esercizio3.c|not_an_exercise"}},
    {"two_students_of_one_name_keep_their_ids",
     {{"Mario Rossi_1_assignsubmission_file_a.c"}, {"Mario Rossi_2_assignsubmission_file_b.c"}},
     one_exercise_zipped,
     {"Mario Rossi (1)", "Mario Rossi (2)"},
     {"Mario Rossi (1)|stockorder|Mario Rossi_1_assignsubmission_file_a.c",
      "Mario Rossi (2)|stockorder|Mario Rossi_2_assignsubmission_file_b.c"},
     {}},
    {"a_teachers_folder_prefers_the_source_and_keeps_its_notes_to_itself",
     {{"anna/boxkind.c"}, {"anna/boxkind", true}, {"anna/appunti.txt"}, {"bruno/boxkind", true}, {"elenco.txt"}},
     every_exercise,
     {"anna", "bruno"},
     {"anna|boxkind|anna/boxkind.c", "bruno|boxkind|bruno/boxkind"},
     {}},
    {"for_one_exercise_a_file_at_the_top_is_a_student",
     {{"mario.c"}, {"giulia", true}, {"leggimi.txt"}},
     one_exercise,
     {"giulia", "mario"},
     {"giulia|stockorder|giulia", "mario|stockorder|mario.c"},
     {}},
    {"an_archive_runs_no_program_and_tells_the_second_source",
     {{"anna/b.c"}, {"anna/a.c"}, {"anna/stockorder.exe"}, {"bruno/a.exe"}},
     one_exercise_zipped,
     {"anna", "bruno"},
     {"anna|stockorder|anna/a.c"},
     {"anna|stockorder.exe|not_a_source", "anna|b.c|not_tried", "bruno|a.exe|not_a_source"}},
    {"an_archive_in_one_folder_is_read_from_inside_it",
     {{"3B/anna/boxkind.c"}, {"3B\\bruno\\boxkind.c"}},
     every_exercise_zipped,
     {"anna", "bruno"},
     {"anna|boxkind|3B/anna/boxkind.c", "bruno|boxkind|3B\\bruno\\boxkind.c"},
     {}},
    {"one_students_folder_stays_theirs",
     {{"anna/boxkind.c"}, {"anna/longside.c"}},
     every_exercise_zipped,
     {"anna"},
     {"anna|longside|anna/longside.c", "anna|boxkind|anna/boxkind.c"},
     {}},
    {"names_that_lead_out_and_a_macs_leftovers",
     {{"../../etc/boxkind.c"},
      {"/home/anna/boxkind.c"},
      {"C:\\anna\\boxkind.c"},
      {"anna/../../boxkind.c"},
      {"__MACOSX/anna/._boxkind.c"},
      {"anna/.DS_Store"},
      {"anna/./boxkind.c"},
      {"boxkind.c"}},
     every_exercise_zipped,
     {"anna"},
     {"anna|boxkind|anna/./boxkind.c"},
     {"|../../etc/boxkind.c|unsafe_name", "|/home/anna/boxkind.c|unsafe_name", "|C:\\anna\\boxkind.c|unsafe_name",
      "|anna/../../boxkind.c|unsafe_name", "|boxkind.c|no_student"}},
    {"scripts_run_by_the_interpreter_but_no_document",
     {{"dario/flatprice.py"}, {"dario/appunti.txt"}, {"elena/note.docx"}, {"elena/prezzo.py"}},
     {"flatprice", true, false},
     {"dario", "elena"},
     {"dario|flatprice|dario/flatprice.py", "elena|flatprice|elena/prezzo.py"},
     {}},
};

// gtest calls this to print a parameter in failure messages, so a failing row is named instead of
// dumped as raw bytes.
void PrintTo(const layout_case& c, std::ostream* out) { *out << c.name; }

// An empty fixture, needed only because TEST_P and INSTANTIATE_TEST_SUITE_P require a
// TestWithParam class.
class layout : public ::testing::TestWithParam<layout_case> {};

TEST_P(layout, sorts_the_files)
{
    const layout_case& c = GetParam();
    // The options are built in the field order exercise, scripts, archive, matching the order of
    // the table's option constants.
    const class_layout out = lay_out_class(c.files, {c.options.exercise, c.options.scripts, c.options.archive});
    std::vector<std::string> programs, notices;
    // Flattened with the same separators as the table, so any field that differs shows in the
    // failing string.
    for (const class_program& p : out.programs) programs.push_back(p.student + "|" + p.exercise + "|" + p.path);
    for (const class_notice& n : out.notices) notices.push_back(n.student + "|" + n.file + "|" + kind_name(n.kind));
    // Three separate checks, so a failure shows which list went wrong while the other two are
    // still compared.
    EXPECT_EQ(out.students, c.students);
    EXPECT_EQ(programs, c.programs);
    EXPECT_EQ(notices, c.notices);
}

// Each row's name becomes its test name; gtest accepts only letters, digits and underscores in it
// and needs each to be unique, which every name in the table keeps.
std::string case_name(const ::testing::TestParamInfo<layout_case>& info) { return info.param.name; }

// Creates one test per row of the cases table, under the class_files prefix.
INSTANTIATE_TEST_SUITE_P(class_files, layout, ::testing::ValuesIn(cases), case_name);

}  // namespace
