// A case typed into a program a line at a time, over a session that plays a
// scripted program: what a student's program does at a console (a pause at
// the end, output kept in a buffer until it ends, asking for more) and how
// the checker judges it.
#include <check/core/checker.hpp>
#include <check/core/verdicts.hpp>

#include <gtest/gtest.h>

#include <deque>

namespace {

using namespace check;

// A step of a scripted program; `sit` neither reads nor ends, as getch()
// where no key can be pressed.
struct step {
    enum { write, read, write_at_exit, crash, sit } what;
    std::string text;
};

// Plays the steps: a read waits while no line is typed (the turn ends
// waiting), and finds the end of input once it is ended; a console also
// takes a key. Sitting makes the turn run out of time, idle.
class scripted : public session {
public:
    scripted(std::vector<step> steps, bool console) : steps_(steps.begin(), steps.end()), console_(console) {}

    void send(std::string_view line) override { typed_.push_back(std::string(line)); }
    void type(std::string_view keys) override { typed_.push_back(std::string(keys)); }
    void end_input() override { input_ended_ = true; }
    bool press_key() override
    {
        if (console_) typed_.push_back("");
        return console_;
    }

    turn read(clock::time_point) override
    {
        turn t;
        while (!steps_.empty()) {
            const step s = steps_.front();
            if (s.what == step::read) {
                if (typed_.empty() && !input_ended_) return t;  // waits
                if (!typed_.empty()) typed_.pop_front();
            } else if (s.what == step::write) {
                t.text += s.text;
            } else if (s.what == step::write_at_exit) {
                at_exit_ += s.text;
            } else if (s.what == step::sit) {
                t.end = turn_end::timed_out;
                return t;
            } else {
                crashed_ = true;
                steps_.clear();
                break;
            }
            steps_.pop_front();
        }
        if (!crashed_) t.text += at_exit_;
        at_exit_.clear();
        t.end = turn_end::ended;
        return t;
    }

    ending finish(clock::time_point) override { return {.crashed = crashed_, .code = crashed_ ? 11u : 255u}; }

private:
    std::deque<step> steps_;
    std::deque<std::string> typed_;
    std::string at_exit_;
    bool console_;
    bool input_ended_ = false;
    bool crashed_ = false;
};

const quaderno::dialogue_case sum = {"somma", "3\n4\n", "primo \nsecondo \nsomma 7"};

struct scenario {
    const char* name;
    std::vector<step> steps;
    bool console;
    const char* verdict;  // empty when it passes
    const char* allowed;
};

void PrintTo(const scenario& s, std::ostream* out) { *out << s.name; }

class typed_case : public ::testing::TestWithParam<scenario> {};

TEST_P(typed_case, is_judged_on_all_it_wrote)
{
    scripted program(GetParam().steps, GetParam().console);
    const case_result r = check_case(sum, program, options{});
    EXPECT_EQ(verdicts::verdict(r.failure), GetParam().verdict);
    EXPECT_EQ(r.passed, std::string(GetParam().verdict).empty());
    EXPECT_EQ(verdicts::allowed(r.used), GetParam().allowed);
}

using enum decltype(step::what);

const scenario scenarios[] = {
    // Its prompts on a console, a line at a time; it ends with status 255.
    {"at_a_console",
     {{write, "primo \n"}, {read, ""}, {write, "secondo \n"}, {read, ""}, {write, "somma 7"}},
     true,
     "",
     ""},
    // Output to a pipe stays in the C library's buffer until the program
    // ends; getchar() at the end waits for a key, and the end of input ends it.
    {"getchar_at_the_end_with_buffered_output",
     {{write_at_exit, "primo \n"},
      {read, ""},
      {write_at_exit, "secondo \n"},
      {read, ""},
      {write_at_exit, "somma 7"},
      {read, ""}},
     false,
     "",
     ""},
    // system("pause") writes at once, before the program's buffered text.
    {"pause_before_the_buffered_text",
     {{write_at_exit, "primo \n"},
      {read, ""},
      {write_at_exit, "secondo \n"},
      {read, ""},
      {write_at_exit, "somma 7"},
      {write, "Premere un tasto per continuare . . . "},
      {read, ""},
      {write, "\r\n"}},
     false,
     "",
     "pausa alla fine («Premere un tasto per continuare . . .·»)"},
    // At a console the pause follows the dialogue, and takes a key.
    {"pause_at_a_console",
     {{write, "primo \n"},
      {read, ""},
      {write, "secondo \n"},
      {read, ""},
      {write, "somma 7"},
      {write, "Press any key to continue . . . "},
      {read, ""},
      {read, ""},
      {write, "\n"}},
     true,
     "",
     "pausa alla fine («Press any key to continue . . .·»)"},
    // A pause does not hide a difference.
    {"pause_and_a_missing_blank",
     {{write, "primo\n"}, {read, ""}, {write, "secondo \n"}, {read, ""}, {write, "somma 7"}, {read, ""}},
     false,
     "manca uno spazio alla fine della riga 1",
     ""},
    // It waits for a third number, and ends at the end of input.
    {"asks_for_more",
     {{write, "primo \n"}, {read, ""}, {write, "secondo \n"}, {read, ""}, {read, ""}},
     false,
     "il programma aspetta ancora dati, ma i dati in ingresso del caso sono finiti",
     ""},
    {"asks_for_a_third_number",
     {{write, "primo \n"}, {read, ""}, {write, "secondo \n"}, {read, ""}, {write, "terzo \n"}, {read, ""}},
     false,
     "alla riga 3 il programma ha scritto «terzo» invece di «somma»",
     ""},
    // A result cut short in its line, then getchar() at the end: the
    // difference, not a wait for more.
    {"a_short_result_and_getchar_at_the_end",
     {{write_at_exit, "primo \n"},
      {read, ""},
      {write_at_exit, "secondo \n"},
      {read, ""},
      {write_at_exit, "somma"},
      {read, ""}},
     false,
     "il programma si è fermato troppo presto: manca « 7» alla riga 3",
     ""},
    {"crashes",
     {{write, "primo \n"}, {read, ""}, {crash, ""}},
     false,
     "il programma si è interrotto per un errore (11)",
     ""},
    // It goes on without reading the second number, and ends.
    {"does_not_wait_for_the_second_number",
     {{write, "primo \n"}, {read, ""}, {write, "secondo \n"}, {write, "fine"}},
     false,
     "il programma non ha aspettato la risposta: ha scritto subito «fine»",
     ""},
    // A prompt that differs before the program ends, having read nothing:
    // the difference, not a wait it skipped.
    {"ends_after_a_prompt_missing_its_blank",
     {{write, "primo\n"}},
     false,
     "manca uno spazio alla fine della riga 1",
     ""},
    // A line that starts as the exercise's: the difference in it.
    {"writes_a_wrong_sum_without_reading",
     {{write, "primo \n"}, {read, ""}, {write, "secondo \n"}, {write, "somma 3"}},
     false,
     "alla riga 3 il programma ha scritto 3 invece di 7",
     ""},
    // getch() at the end where no key can be pressed: all it wrote shown is
    // a pause; its last words still in its buffer are not.
    {"sits_at_the_end_having_shown_all",
     {{write, "primo \n"}, {read, ""}, {write, "secondo \n"}, {read, ""}, {write, "somma 7"}, {sit, ""}},
     false,
     "",
     "pausa alla fine"},
    {"sits_at_the_end_with_its_result_in_its_buffer",
     {{write, "primo \n"}, {read, ""}, {write, "secondo \n"}, {read, ""}, {write_at_exit, "somma 7"}, {sit, ""}},
     false,
     "il programma sembra aspettare che si prema un tasto (getch(), system(\"pause\")): dopo l'ultimo dato non è "
     "terminato entro 2 secondi; l'ultima riga potrebbe essere ancora nel suo buffer: scrivi fflush(stdout); prima "
     "di aspettare il tasto",
     ""},
    // A difference before it sat is told as such.
    {"sits_at_the_end_after_a_missing_blank",
     {{write, "primo\n"}, {read, ""}, {write, "secondo \n"}, {read, ""}, {sit, ""}},
     false,
     "manca uno spazio alla fine della riga 1",
     ""},
    // Sitting before its dialogue is over is no wait for a key.
    {"sits_before_the_second_number",
     {{write, "primo \n"}, {read, ""}, {write, "secondo \n"}, {sit, ""}},
     false,
     "il programma non è terminato entro 2 secondi: era fermo, senza leggere né scrivere",
     ""},
};

std::string scenario_name(const ::testing::TestParamInfo<scenario>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(programs, typed_case, ::testing::ValuesIn(scenarios), scenario_name);

// scanf("%c") taking the line break left by the line before is the likely
// cause where the exercise reads a character after a line, unless the
// source at hand reads it otherwise.
TEST(hints, the_leftover_line_break_is_named_where_the_exercise_and_the_source_agree)
{
    struct row {
        const char* asked;
        const char* source;
        bool hint;
    };
    const row rows[] = {
        {"7 \n\xE9 esatto?? s/n \n", "", true},
        {"7 \n\xE9 esatto?? s/n \n", "fflush(stdin);\n  scanf (  \"%c\", &risp);", true},
        {"7 \n\xE9 esatto?? s/n \n", "scanf(\" %c\", &risp);", false},
        {"7 \n\xE9 esatto?? s/n \n", "risp = getchar();", false},
        {"Introduci il numero massimo \n", "", false},
    };
    for (const row& r : rows) {
        options o;
        o.source = r.source;
        EXPECT_EQ(took_leftover_line_break(r.asked, o), r.hint) << r.source;
    }
}

}  // namespace
