// The cases written for Moodle, read back as VPL reads vpl_evaluate.cases
// and compared with the exercises' tables, every text converted from
// Windows-1252 to UTF-8 by the C library's iconv; and the cases a format
// cannot hold, each left out with its reason. The CodeRunner XML is read
// back by moodle_xml_test.py.
#include <check/core/moodle.hpp>
#include <check/core/verdicts.hpp>

#include <gtest/gtest.h>

#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <sstream>

namespace quaderno {

// An exercise by its name in the tests' messages.
void PrintTo(const exercise& e, std::ostream* out) { *out << e.name; }

}  // namespace quaderno

namespace {

using quaderno::case_kind;
using quaderno::dialogue_case;

std::string utf8_of(const std::string& cp1252)
{
    iconv_t convert = iconv_open("UTF-8", "WINDOWS-1252");
    std::string in = cp1252, out(cp1252.size() * 3, '\0');
    char* from = in.data();
    char* to = out.data();
    std::size_t left = in.size(), room = out.size();
    const std::size_t done = iconv(convert, &from, &left, &to, &room);
    iconv_close(convert);
    EXPECT_NE(done, static_cast<std::size_t>(-1)) << "iconv";
    out.resize(out.size() - room);
    return out;
}

// A case as VPL reads it.
struct vpl_case {
    std::string name, fail_message, input, output;
};

// Reads vpl_evaluate.cases by VPL's manual: "Name = value" statements, names
// ignoring case and blanks; Input and Output run over the lines up to the
// next statement, each line with its line break, but the Output's last;
// an Output in double quotes, trimmed, is exact text between them; Case and
// Fail message take one line. "#" starts a comment. Returns nothing, with a
// failure, for a file that BIOTES and GIOTES would read differently or not
// at all.
std::optional<std::vector<vpl_case>> read_vpl(const std::string& text)
{
    const auto statement = [](const std::string& line) {
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos) return std::string();
        std::string name;
        for (char c : line.substr(0, equals))
            if (c != ' ') name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        for (const char* known : {"case", "failmessage", "input", "output", "gradereduction"})
            if (name == known) return name;
        return std::string();
    };
    const auto trimmed = [](const std::string& s) {
        const std::size_t first = s.find_first_not_of(" \t\n");
        return first == std::string::npos ? std::string() : s.substr(first, s.find_last_not_of(" \t\n") - first + 1);
    };
    std::vector<vpl_case> cases;
    std::string* value = nullptr;  // the Input or Output being read
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const std::string name = statement(line);
        if (name.empty() && value != nullptr) {
            *value += line + "\n";
            continue;
        }
        value = nullptr;
        if (name.empty()) {
            const bool comment = line.starts_with('#') && cases.empty() && line.find('=') == std::string::npos;
            if (line.empty() || comment) continue;
            ADD_FAILURE() << "a line outside every statement: " << line;
            return std::nullopt;
        }
        const std::string rest = line.substr(line.find('=') + 1);
        if (name == "case") {
            cases.push_back({trimmed(rest), "", "", ""});
            continue;
        }
        if (cases.empty() || name == "gradereduction") {
            ADD_FAILURE() << "unexpected statement: " << line;
            return std::nullopt;
        }
        vpl_case& c = cases.back();
        if (name == "failmessage") {
            if (!c.input.empty()) ADD_FAILURE() << "BIOTES would read the Fail message as input: " << c.name;
            c.fail_message = trimmed(rest);
        } else {
            if (name == "input" && rest.starts_with(' ')) ADD_FAILURE() << "a blank after Input =: " << c.name;
            value = name == "input" ? &c.input : &c.output;
            *value = rest + "\n";
        }
    }
    for (vpl_case& c : cases) {
        const std::string quoted = trimmed(c.output);
        if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"') {
            ADD_FAILURE() << "an Output that is not exact text: " << c.name;
            return std::nullopt;
        }
        c.output = quoted.substr(1, quoted.size() - 2);
    }
    return cases;
}

struct exported {
    std::string text;
    std::vector<check::left_out_case> left_out;
};

exported vpl_of(const quaderno::exercise& e, bool all)
{
    std::ostringstream out;
    std::vector<check::left_out_case> left_out = check::write_vpl_cases(out, e, all);
    return {out.str(), left_out};
}

// Every exercise that is not a game, with and without --all: each case the
// checker runs is there, in order, as its table has it.
class vpl_cases : public ::testing::TestWithParam<std::tuple<quaderno::exercise, bool>> {};

TEST_P(vpl_cases, read_back_are_the_tables_in_utf8)
{
    const auto& [exercise, all] = GetParam();
    const exported file = vpl_of(exercise, all);
    EXPECT_TRUE(file.left_out.empty());
    const std::optional<std::vector<vpl_case>> read = read_vpl(file.text);
    ASSERT_TRUE(read) << file.text;
    std::vector<const dialogue_case*> wanted;
    for (const dialogue_case& c : exercise.cases)
        if (c.kind == case_kind::exercise || (all && c.kind == case_kind::pc_16_bit)) wanted.push_back(&c);
    ASSERT_EQ(read->size(), wanted.size());
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        const vpl_case& got = (*read)[i];
        EXPECT_EQ(got.name, wanted[i]->name);
        EXPECT_EQ(got.input, utf8_of(wanted[i]->input)) << got.name;
        EXPECT_EQ(got.output, utf8_of(wanted[i]->output)) << got.name;
        EXPECT_EQ(got.fail_message, wanted[i]->note) << got.name;
    }
}

std::vector<std::tuple<quaderno::exercise, bool>> every_dialogue()
{
    std::vector<std::tuple<quaderno::exercise, bool>> exercises;
    for (const quaderno::exercise& e : quaderno::all_exercises())
        if (e.kind == quaderno::exercise_kind::dialogue)
            for (bool all : {false, true}) exercises.emplace_back(e, all);
    return exercises;
}

std::string test_name(const ::testing::TestParamInfo<std::tuple<quaderno::exercise, bool>>& exercise)
{
    return std::string(std::get<0>(exercise.param).name) + (std::get<1>(exercise.param) ? "_all" : "");
}

INSTANTIATE_TEST_SUITE_P(exercises, vpl_cases, ::testing::ValuesIn(every_dialogue()), test_name);

// Cases that one format or both cannot hold, beside ones they can.
const dialogue_case awkward[] = {
    {"virgolette_e_nota", "1\n2\n", "a \"b\" \nc = 1", case_kind::exercise, "nota\nsu due righe"},
    {"del_pc_a_16_bit", "1\n", "y", case_kind::pc_16_bit},
    {"della_console", "", "z", case_kind::runtime},
    {"istruzione_nell_uscita", "1\n", "x\nOutput = 3", case_kind::exercise},
    {"istruzione_nei_dati", "1\nGrade reduction = 2\n", "x", case_kind::exercise},
    {"senza_a_capo", "1", "x", case_kind::exercise},
    {"senza_dati", "", "x", case_kind::exercise},
    {"spazio_all_inizio", " 1\n", "x", case_kind::exercise},
    {"riga_lunga", std::string(4096, '1') + "\n", "x", case_kind::exercise},
    {"riga_lunga_quanto_basta", std::string(4095, '1') + "\n", "x", case_kind::exercise},
    {"byte_indefinito", "1\n", "\x81", case_kind::exercise},
    {"a_capo_cr", "1\n", "a\r\nb", case_kind::exercise},
};
const quaderno::exercise awkward_exercise = {"scomodo", awkward, quaderno::exercise_kind::dialogue, "prove"};

struct left_out_row {
    const char* name;
    bool in_vpl, in_coderunner;
    const char* why;
};

const left_out_row left_out_rows[] = {
    {"istruzione_nell_uscita", true, false,
     "il caso istruzione_nell_uscita non è esportato: una sua riga verrebbe letta da VPL come un'istruzione del file"},
    {"istruzione_nei_dati", true, false,
     "il caso istruzione_nei_dati non è esportato: una sua riga verrebbe letta da VPL come un'istruzione del file"},
    {"senza_a_capo", true, false,
     "il caso senza_a_capo non è esportato: i suoi dati in ingresso non finiscono con un a capo, e VPL ne aggiunge "
     "sempre uno"},
    {"senza_dati", true, false,
     "il caso senza_dati non è esportato: i suoi dati in ingresso non finiscono con un a capo, e VPL ne aggiunge "
     "sempre uno"},
    {"spazio_all_inizio", true, false,
     "il caso spazio_all_inizio non è esportato: i suoi dati in ingresso cominciano con uno spazio, che le versioni "
     "di VPL leggono in modo diverso"},
    {"riga_lunga", true, false,
     "il caso riga_lunga non è esportato: una riga dei suoi dati in ingresso supera i 4095 caratteri che il terminale "
     "di VPL accetta"},
    {"byte_indefinito", true, true,
     "il caso byte_indefinito non è esportato: contiene un carattere che Windows-1252 non definisce"},
    {"a_capo_cr", true, true,
     "il caso a_capo_cr non è esportato: contiene un carattere di controllo, che il formato non può contenere"},
};

// The sentences of the cases left out by one format, in order.
std::vector<std::string> said(const std::vector<check::left_out_case>& left_out)
{
    std::vector<std::string> sentences;
    for (const check::left_out_case& c : left_out) sentences.push_back(check::verdicts::not_exported(c.name, c.why));
    return sentences;
}

std::vector<std::string> wanted_left_out(bool left_out_row::*format)
{
    std::vector<std::string> sentences;
    for (const left_out_row& row : left_out_rows)
        if (row.*format) sentences.push_back(row.why);
    return sentences;
}

TEST(vpl_cases, leave_out_what_vpl_would_read_otherwise_and_say_so_at_the_top)
{
    const exported file = vpl_of(awkward_exercise, false);
    EXPECT_EQ(said(file.left_out), wanted_left_out(&left_out_row::in_vpl));
    for (const std::string& sentence : wanted_left_out(&left_out_row::in_vpl))
        EXPECT_NE(file.text.find("\n# " + sentence + "\n"), std::string::npos) << file.text;
    const std::optional<std::vector<vpl_case>> read = read_vpl(file.text);
    ASSERT_TRUE(read) << file.text;
    ASSERT_EQ(read->size(), 2u) << file.text;
    EXPECT_EQ(read->front().name, "virgolette_e_nota");
    EXPECT_EQ(read->front().input, "1\n2\n");
    EXPECT_EQ(read->front().output, "a \"b\" \nc = 1");
    EXPECT_EQ(read->front().fail_message, "nota su due righe");
    EXPECT_EQ(read->back().input, std::string(4095, '1') + "\n");
}

TEST(vpl_cases, take_the_16_bit_pc_with_all_and_never_the_console)
{
    const std::optional<std::vector<vpl_case>> read = read_vpl(vpl_of(awkward_exercise, true).text);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->size(), 3u);
    EXPECT_EQ((*read)[1].name, "del_pc_a_16_bit");
}

TEST(coderunner_question, leaves_out_only_what_xml_cannot_hold_and_says_so)
{
    std::ostringstream out;
    const std::vector<check::left_out_case> left_out = check::write_coderunner_question(out, awkward_exercise, false);
    EXPECT_EQ(said(left_out), wanted_left_out(&left_out_row::in_coderunner));
    for (const std::string& sentence : wanted_left_out(&left_out_row::in_coderunner))
        EXPECT_NE(out.str().find("\n<!-- " + sentence + " -->\n"), std::string::npos) << out.str();
}

// A note in the question's text, once, with the inputs of the tests it is
// for when not every test has it (CodeRunner's tests have no names).
TEST(coderunner_question, tells_each_note_once_and_for_which_inputs)
{
    std::ostringstream some, every;
    check::write_coderunner_question(some, awkward_exercise, false);
    check::write_coderunner_question(every, *quaderno::find_exercise("stockorder"), false);
    EXPECT_NE(some.str().find("&lt;p&gt;Nota per le prove con i dati «1 2»: nota\nsu due righe&lt;/p&gt;"),
              std::string::npos)
        << some.str();
    const std::string note = "&lt;p&gt;Nota: Nelle domande dell'esercizio «qantità» e «richisti»";
    EXPECT_NE(every.str().find(note), std::string::npos) << every.str();
    EXPECT_EQ(every.str().find(note), every.str().rfind(note));
}

}  // namespace
