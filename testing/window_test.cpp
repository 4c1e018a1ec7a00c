// The text window on a real terminal: the titles, echo and Backspace, the
// wait for a key after the last text, the terminal's modes put back on every
// way out, UTF-8 on screen; and where none of it happens: a DOS program, and
// a window program whose output is a pipe.
#include <testing/process.hpp>
#include <testing/pty.hpp>

#include <gtest/gtest.h>

#include <csignal>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using testing_support::escaped;
using testing_support::pty_options;
using testing_support::pty_program;

const std::string cornercheck = testing_support::real_path(CORNERCHECK_PATH);
const std::string boxkind = testing_support::real_path(BOXKIND_PATH);
const std::string longside = testing_support::real_path(LONGSIDE_PATH);

std::string title(const std::string& text) { return "\x1b]2;" + text + "\a"; }
std::string inactive_title(const std::string& path) { return title("(Inactive " + path + ")"); }

// On the terminal every line break arrives as CR LF.
const std::string ask_sides = "introduci 3 numeri interi non negativi \r\n";
const std::string right_triangle =
    "i 3 numeri interi introdotti POSSONO essere le misure \r\n di un triangolo rettangolo";

TEST(window, runs_under_its_path_and_stays_until_a_key)
{
    // Started by a relative name: the title still shows the full path.
    const std::string directory = cornercheck.substr(0, cornercheck.rfind('/'));
    pty_program program("./cornercheck", {.environment = {"LC_ALL=C"}, .directory = directory});
    ASSERT_STARTED(program);
    const std::string modes = program.modes();

    ASSERT_TRUE(program.read_until(ask_sides)) << escaped(program.screen());
    EXPECT_EQ(escaped(program.screen()), escaped(title(cornercheck) + ask_sides));
    EXPECT_EQ(program.modes(), modes) << "the terminal is not in line mode while the program reads";

    // Echoed as typed; Backspace takes the 6 off the screen and off the line.
    program.type("3 4 6\x7f"
                 "5\r");
    ASSERT_TRUE(program.read_until(inactive_title(cornercheck))) << escaped(program.screen());
    const std::string screen =
        title(cornercheck) + ask_sides + "3 4 6\b \b5\r\n" + right_triangle + inactive_title(cornercheck);
    EXPECT_EQ(escaped(program.screen()), escaped(screen));

    EXPECT_FALSE(program.wait_exit(300ms)) << "the window closed without a key";
    program.type("x");
    ASSERT_TRUE(program.wait_exit()) << "the window did not close on a key";
    EXPECT_EQ(program.exit_status(), 0);
    EXPECT_EQ(escaped(program.screen()), escaped(screen)) << "closing the window wrote on it";
    EXPECT_EQ(program.modes(), modes);
}

struct closing_case {
    std::string name;
    std::string answer;      // typed at the prompt
    std::string close_keys;  // typed once the window is inactive
    pty_options options;
    int exit_status;  // -1 when a signal ends it
    int signal;
};

void PrintTo(const closing_case& c, std::ostream* out) { *out << c.name; }

class window_closing : public ::testing::TestWithParam<closing_case> {};

// However the window is closed, nothing shows and the terminal's modes are
// as they were before the program started.
TEST_P(window_closing, ends_quietly_with_the_modes_restored)
{
    const closing_case& c = GetParam();
    pty_options options = c.options;
    options.environment = {"LC_ALL=C"};
    pty_program program(cornercheck, options);
    ASSERT_STARTED(program);
    const std::string modes = program.modes();
    ASSERT_TRUE(program.read_until(ask_sides)) << escaped(program.screen());
    program.type(c.answer);
    ASSERT_TRUE(program.read_until(inactive_title(cornercheck))) << escaped(program.screen());
    EXPECT_FALSE(program.wait_exit(200ms)) << "the window closed without a key";
    const std::string screen = program.screen();

    program.type(c.close_keys);
    ASSERT_TRUE(program.wait_exit()) << "the window did not close";
    EXPECT_EQ(program.exit_status(), c.exit_status);
    EXPECT_EQ(program.signal(), c.signal);
    EXPECT_EQ(escaped(program.screen()), escaped(screen));
    EXPECT_EQ(program.modes(), modes);
}

const closing_case closing_cases[] = {
    {"any_key", "3 4 5\r", "x", {}, 0, 0},
    {"enter", "3 4 5\r", "\r", {}, 0, 0},
    {"ctrl_d_at_the_prompt_and_to_close", "\x04", "\x04", {}, 0, 0},
    {"ctrl_c", "3 4 5\r", "\x03", {}, -1, SIGINT},
    {"ctrl_c_ignored_by_the_caller_stays_ignored", "3 4 5\r", "\x03x", {.interrupt_ignored = true}, 0, 0},
    {"key_on_a_nonblocking_terminal", "3 4 5\r", "x", {.nonblocking_input = true}, 0, 0},
};

std::string closing_name(const ::testing::TestParamInfo<closing_case>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(window, window_closing, ::testing::ValuesIn(closing_cases), closing_name);

struct typed_ahead_case {
    std::string name;
    std::string keys;  // typed at the prompt, with more than the program reads
};

void PrintTo(const typed_ahead_case& c, std::ostream* out) { *out << c.name; }

class window_typed_ahead : public ::testing::TestWithParam<typed_ahead_case> {};

// What was typed ahead of the program, whether still on the terminal or
// already read into the program's input, does not close the window: only a
// key pressed once it waits does.
TEST_P(window_typed_ahead, stays_until_a_new_key)
{
    pty_program program(cornercheck, {.environment = {"LC_ALL=C"}});
    ASSERT_STARTED(program);
    const std::string modes = program.modes();
    ASSERT_TRUE(program.read_until(ask_sides)) << escaped(program.screen());
    program.type(GetParam().keys);
    ASSERT_TRUE(program.read_until(inactive_title(cornercheck))) << escaped(program.screen());
    EXPECT_FALSE(program.wait_exit(300ms)) << "a key typed ahead closed the window";
    EXPECT_TRUE(program.screen().ends_with(right_triangle + inactive_title(cornercheck))) << escaped(program.screen());

    program.type("y");
    ASSERT_TRUE(program.wait_exit()) << "the window did not close on a new key";
    EXPECT_EQ(program.exit_status(), 0);
    EXPECT_EQ(program.modes(), modes);
}

const typed_ahead_case typed_ahead_cases[] = {
    {"a_line_too_many", "3 4 5\rx\r"},
    {"enter_twice", "3 4 5\r\r"},
    {"a_key_without_enter", "3 4 5\rx"},
    {"the_rest_of_the_last_line", "3 4 5 x\r"},
};

std::string typed_ahead_name(const ::testing::TestParamInfo<typed_ahead_case>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(window, window_typed_ahead, ::testing::ValuesIn(typed_ahead_cases), typed_ahead_name);

TEST(window, terminal_going_away_ends_the_wait)
{
    pty_program program(cornercheck, {.environment = {"LC_ALL=C"}});
    ASSERT_STARTED(program);
    ASSERT_TRUE(program.read_until(ask_sides)) << escaped(program.screen());
    program.type("3 4 5\r");
    ASSERT_TRUE(program.read_until(inactive_title(cornercheck))) << escaped(program.screen());
    program.hang_up();
    EXPECT_TRUE(program.wait_exit()) << "the program outlived its terminal";
}

// Runs cornercheck to its final wait and interrupts the wait there: one key
// must still close the window, and the terminal's modes must come back.
void check_wait_survives(void (*interrupt)(pty_program&))
{
    pty_program program(cornercheck, {.environment = {"LC_ALL=C"}});
    ASSERT_STARTED(program);
    const std::string modes = program.modes();
    ASSERT_TRUE(program.read_until(ask_sides)) << escaped(program.screen());
    program.type("3 4 5\r");
    ASSERT_TRUE(program.read_until(inactive_title(cornercheck))) << escaped(program.screen());
    interrupt(program);
    EXPECT_FALSE(program.wait_exit(200ms)) << "the window closed without a key";
    program.type("x");
    ASSERT_TRUE(program.wait_exit(2s)) << "the window no longer closes on one key";
    EXPECT_EQ(program.exit_status(), 0);
    EXPECT_EQ(program.modes(), modes);
}

// A program that the terminal runs directly leads its own session, and no
// shell can stop it: Ctrl-Z changes nothing.
TEST(window, ctrl_z_without_a_shell_keeps_waiting)
{
    check_wait_survives([](pty_program& program) { program.type("\x1a"); });
}

// A shell takes the terminal back, with its own modes, while the program is
// stopped; continued, the window takes one key again.
TEST(window, stopped_and_continued_takes_one_key_again)
{
    check_wait_survives([](pty_program& program) {
        program.send_signal(SIGSTOP);
        program.reset_modes();
        program.send_signal(SIGCONT);
    });
}

struct locale_case {
    std::string name;
    std::vector<std::string> environment;
    std::string e_grave;  // how the program's "è" reaches the screen
};

void PrintTo(const locale_case& c, std::ostream* out) { *out << c.name; }

class window_locale : public ::testing::TestWithParam<locale_case> {};

TEST_P(window_locale, shows_the_letters_in_the_terminal_encoding)
{
    const locale_case& c = GetParam();
    pty_program program(boxkind, {.environment = c.environment});
    ASSERT_STARTED(program);
    ASSERT_TRUE(program.read_until("potenziale \r\n")) << escaped(program.screen());
    program.type("0 0 0\r");
    const std::string verdict = "il parallelepipedo potenziale " + c.e_grave + " un: PUNTO" + inactive_title(boxkind);
    EXPECT_TRUE(program.read_until(verdict)) << escaped(program.screen());
    program.type("x");
    EXPECT_TRUE(program.wait_exit());
}

const locale_case locale_cases[] = {
    {"lc_all_utf8", {"LC_ALL=C.UTF-8"}, "\xC3\xA8"},
    {"lang_utf8", {"LANG=it_IT.UTF-8"}, "\xC3\xA8"},
    {"lc_all_c_over_lang_utf8", {"LC_ALL=C", "LANG=it_IT.UTF-8"}, "\xE8"},
};

std::string locale_name(const ::testing::TestParamInfo<locale_case>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(window, window_locale, ::testing::ValuesIn(locale_cases), locale_name);

TEST(window, dos_program_has_no_title_and_ends_at_once)
{
    pty_program program(longside, {.environment = {"LC_ALL=C"}});
    ASSERT_STARTED(program);
    const std::string modes = program.modes();
    const std::string first = "introduci la misura del primo cateto del triangolo rettangolo \r\n";
    const std::string second = "introduci la misura del secondo cateto del triangolo rettangolo \r\n";
    ASSERT_TRUE(program.read_until(first)) << escaped(program.screen());
    program.type("3\r");
    ASSERT_TRUE(program.read_until(second)) << escaped(program.screen());
    program.type("4\r");
    ASSERT_TRUE(program.wait_exit()) << "the program waited after its last text";
    EXPECT_EQ(program.exit_status(), 0);
    EXPECT_EQ(escaped(program.screen()),
              escaped(first + "3\r\n" + second + "4\r\n" + "l'ipotenusa del triangolo rettangolo e' 5.000000"));
    EXPECT_EQ(program.modes(), modes);
}

// Typed at a terminal, written to a pipe (`boxkind | cat`): the output is
// the dialogue alone, in Windows-1252 whatever the locale, and the program
// ends as soon as it is done, though its input is a keyboard it could wait on.
TEST(window, output_on_a_pipe_gets_the_dialogue_alone)
{
    pty_program program(boxkind, {.environment = {"LC_ALL=C.UTF-8"}, .output_on_pipe = true});
    ASSERT_STARTED(program);
    const std::string modes = program.modes();
    program.type("0 0 0\r");
    ASSERT_TRUE(program.wait_exit()) << "the program waited after its last text";
    EXPECT_EQ(program.exit_status(), 0);
    EXPECT_EQ(escaped(program.piped()), escaped("introduci 3 misure A,B e C di un parallelepipedo potenziale \n"
                                                "il parallelepipedo potenziale \xE8 un: PUNTO"));
    EXPECT_EQ(escaped(program.screen()), escaped("0 0 0\r\n")) << "only the echo belongs on the terminal";
    EXPECT_EQ(program.modes(), modes);
}

}  // namespace
