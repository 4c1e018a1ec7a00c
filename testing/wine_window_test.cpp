// The Windows programs' console window under Wine, on a real pseudo-terminal:
// Wine's console draws the window on the terminal (its title as
// ESC ] 0 ; title BEL), edits the typed line, and hands key presses on. The
// title is the program's path while it runs and "(Inactive path)" after the
// last text, one key closes it, the letters show in UTF-8, Ctrl+Z ends the
// input, and the console is as it was afterwards; a DOS program, and a window
// program writing to a pipe, neither title nor wait. Keys typed ahead do not
// close the window. What Windows does and Wine does not by itself is made by
// helper programs: a console without line input, a read that Ctrl+C ends,
// and a message-mode pipe.
#include <testing/process.hpp>
#include <testing/pty.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using testing_support::escaped;
using testing_support::pty_options;
using testing_support::pty_program;

// Wine may take some seconds to start a program; its first text is awaited
// that long.
constexpr auto start_time = 30s;

const std::string launcher = WINE_LAUNCHER;

// Returns the name Windows gives a file of this system under Wine: drive Z:
// is the root.
std::string windows_path(const std::string& path)
{
    std::string name = "Z:" + testing_support::real_path(path);
    std::replace(name.begin(), name.end(), '/', '\\');
    return name;
}

std::string program(const std::string& name)
{
    return windows_path(std::string(WINDOWS_PROGRAMS) + "/" + name + ".exe");
}
std::string test_program(const std::string& name)
{
    return windows_path(std::string(WINDOWS_TEST_PROGRAMS) + "/" + name + ".exe");
}

std::string title(const std::string& text) { return "\x1b]0;" + text + "\a"; }
std::string inactive_title(const std::string& path) { return title("(Inactive " + path + ")"); }

// Returns what shows of the screen's bytes: the text without escape
// sequences (ESC [ ... letter, ESC ] ... BEL).
std::string visible(const std::string& screen)
{
    std::string text;
    for (std::size_t i = 0; i < screen.size(); ++i) {
        if (screen[i] != '\x1b' || i + 1 == screen.size()) {
            text += screen[i];
        } else if (screen[i + 1] == ']') {
            i = std::min(screen.find('\a', i), screen.size() - 1);
        } else {
            i += 2;
            while (i < screen.size() && !(screen[i] >= '@' && screen[i] <= '~')) ++i;
        }
    }
    return text;
}

// Waits until Wine's console has taken the terminal, which it does once the
// program runs: keys typed before that would be edited by the terminal. Keys
// put into the console's input by console_keys need no wait.
#define ASSERT_CONSOLE_READY(run)                                                           \
    do {                                                                                    \
        ASSERT_STARTED(run);                                                                \
        ASSERT_TRUE((run).wait_for_raw_mode(start_time)) << "Wine's console did not start"; \
    } while (false)

// Runs a program under Wine on the terminal; with `keys`, through
// console_keys, which puts them into the console's input first (with the
// console's line input off unless `line_input`) and checks the console once
// the program has ended.
pty_program start(const std::string& path, const std::string& keys = {}, pty_options options = {},
                  bool line_input = true)
{
    options.arguments = {path};
    if (!keys.empty()) options.arguments = {test_program("console_keys"), keys, path};
    if (!line_input) options.arguments.insert(options.arguments.begin() + 1, "--no-line-input");
    if (options.environment.empty()) options.environment = {"LC_ALL=C.UTF-8"};
    return pty_program(launcher, options);
}

const std::string cornercheck = program("cornercheck");
const std::string right_triangle = "i 3 numeri interi introdotti POSSONO essere le misure";
const std::string rejected = "la prossima volta introduci numeri interi maggiori di zero!!!!!";

TEST(wine_window, runs_under_its_path_and_stays_until_a_key)
{
    const std::string flatprice = program("flatprice");
    pty_program run = start(flatprice);
    ASSERT_CONSOLE_READY(run);
    const std::string first = "Inserisci la grandezza dell'appartamento in mq";
    ASSERT_TRUE(run.read_until(first, start_time)) << escaped(run.screen());
    EXPECT_EQ(run.screen().find(title(flatprice)), 0u) << escaped(run.screen());

    // Backspace takes the 9 back: the size is 1000.
    run.type("1009\x7f"
             "0\r");
    ASSERT_TRUE(run.read_until("Inserisci la distanza dal mare dell'appartamento in m")) << escaped(run.screen());
    run.type("200\r");
    ASSERT_TRUE(run.read_until(inactive_title(flatprice))) << escaped(run.screen());
    const std::string price = "Il prezzo dell'appartamento \xC3\xA8 di 700000 \xE2\x82\xAC";
    const std::string& screen = run.screen();
    const std::size_t price_at = screen.find(price);
    ASSERT_NE(price_at, std::string::npos) << escaped(screen);
    EXPECT_EQ(visible(screen.substr(price_at)), price) << "the inactive title does not follow the last text";
    EXPECT_EQ(visible(screen),
              first + "\r\r\n1000\r\r\nInserisci la distanza dal mare dell'appartamento in m\r\r\n200\r\r\n" + price);

    EXPECT_FALSE(run.wait_exit(500ms)) << "the window closed without a key";
    run.type("x");
    ASSERT_TRUE(run.wait_exit(10s)) << "the window did not close on a key";
    EXPECT_EQ(run.exit_status(), 0);
}

// The title comes from the wide-character path: letters that Windows-1252
// lacks show as they are.
TEST(wine_window, title_shows_any_letter_of_the_path)
{
    const std::filesystem::path folder =
        std::filesystem::path(WINDOWS_PROGRAMS).parent_path() / "quaderno \u03A9 \u65E5";
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(std::string(WINDOWS_PROGRAMS) + "/boxkind.exe", folder / "boxkind.exe",
                               std::filesystem::copy_options::overwrite_existing);
    const std::string boxkind = windows_path((folder / "boxkind.exe").string());
    pty_program run = start(boxkind);
    ASSERT_CONSOLE_READY(run);
    ASSERT_TRUE(run.read_until(title(boxkind), start_time)) << escaped(run.screen());
    run.type("0 0 0\r");
    ASSERT_TRUE(run.read_until(inactive_title(boxkind))) << escaped(run.screen());
    run.type("x");
    EXPECT_TRUE(run.wait_exit(10s));
}

struct closing_case {
    std::string name;
    std::string close_keys;  // typed once the window is inactive
    bool returns;            // the program returns, rather than being ended
};

void PrintTo(const closing_case& c, std::ostream* out) { *out << c.name; }

class wine_window_closing : public ::testing::TestWithParam<closing_case> {};

// However the window is closed, nothing more shows and the console's modes
// and code pages are as they were.
TEST_P(wine_window_closing, ends_quietly_and_leaves_the_console_as_it_was)
{
    const closing_case& c = GetParam();
    pty_program run = start(cornercheck, "3 4 5\r");
    ASSERT_STARTED(run);
    ASSERT_TRUE(run.read_until(inactive_title(cornercheck), start_time)) << escaped(run.screen());
    EXPECT_FALSE(run.wait_exit(300ms)) << "the window closed without a key";
    const std::string screen = run.screen();

    run.type(c.close_keys);
    ASSERT_TRUE(run.wait_exit(10s)) << "the window did not close";
    if (c.returns) {
        EXPECT_EQ(run.exit_status(), 0);
    }
    EXPECT_EQ(visible(run.screen()), visible(screen));
}

const closing_case closing_cases[] = {
    {"any_key", "x", true},
    {"enter", "\r", true},
    {"ctrl_c", "\x03", false},
};

std::string closing_name(const ::testing::TestParamInfo<closing_case>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(wine_window, wine_window_closing, ::testing::ValuesIn(closing_cases), closing_name);

struct typed_ahead_case {
    std::string name;
    std::string keys;  // in the console's input before the program starts
    bool line_input;
};

void PrintTo(const typed_ahead_case& c, std::ostream* out) { *out << c.name; }

class wine_typed_ahead : public ::testing::TestWithParam<typed_ahead_case> {};

// Keys typed ahead of the program, whether still in the console's input or
// already read into the program's, do not close the window: only a key
// pressed once it waits does. Without line input a lone CR ends a line.
TEST_P(wine_typed_ahead, stays_until_a_new_key)
{
    const typed_ahead_case& c = GetParam();
    pty_program run = start(cornercheck, c.keys, {}, c.line_input);
    ASSERT_STARTED(run);
    ASSERT_TRUE(run.read_until(inactive_title(cornercheck), start_time)) << escaped(run.screen());
    EXPECT_NE(visible(run.screen()).find(right_triangle), std::string::npos) << escaped(run.screen());
    EXPECT_FALSE(run.wait_exit(500ms)) << "a key typed ahead closed the window";
    EXPECT_TRUE(run.screen().ends_with(inactive_title(cornercheck))) << escaped(run.screen());

    run.type("y");
    ASSERT_TRUE(run.wait_exit(10s)) << "the window did not close on a new key";
    EXPECT_EQ(run.exit_status(), 0);
}

const typed_ahead_case typed_ahead_cases[] = {
    {"a_line_too_many", "3 4 5\rx\r", true},
    {"enter_twice", "3 4 5\r\r", true},
    {"a_key_without_enter", "3 4 5\rx", true},
    {"no_line_input_one_line", "3 4 5\r", false},
    {"no_line_input_a_line_too_many", "3 4 5\rx\r", false},
};

std::string typed_ahead_name(const ::testing::TestParamInfo<typed_ahead_case>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(wine_window, wine_typed_ahead, ::testing::ValuesIn(typed_ahead_cases), typed_ahead_name);

// On Windows, Ctrl+C or Ctrl+Break at a prompt ends the console's read with
// no character, and the process ends a moment later: in between, the read
// must not be taken for the end of input, after which the program would go
// on with zeros and write a verdict. This flatprice's first read ends so.
TEST(wine_window, read_ended_by_ctrl_c_is_not_the_end_of_input)
{
    const std::string flatprice = test_program("flatprice_aborted_read");
    pty_program run = start(flatprice, "1000\r200\r");
    ASSERT_STARTED(run);
    ASSERT_TRUE(run.read_until(inactive_title(flatprice), start_time)) << escaped(run.screen());
    const std::string price = "Il prezzo dell'appartamento \xC3\xA8 di 700000 \xE2\x82\xAC";
    EXPECT_NE(visible(run.screen()).find(price), std::string::npos) << escaped(run.screen());
    run.type("y");
    ASSERT_TRUE(run.wait_exit(10s));
}

TEST(wine_window, terminal_going_away_ends_the_wait)
{
    pty_program run = start(cornercheck);
    ASSERT_CONSOLE_READY(run);
    ASSERT_TRUE(run.read_until("negativi", start_time)) << escaped(run.screen());
    run.type("3 4 5\r");
    ASSERT_TRUE(run.read_until(inactive_title(cornercheck))) << escaped(run.screen());
    run.hang_up();
    EXPECT_TRUE(run.wait_exit(10s)) << "the program outlived its terminal";
}

struct ctrl_z_case {
    std::string name;
    std::string keys;
    std::string verdict;
};

void PrintTo(const ctrl_z_case& c, std::ostream* out) { *out << c.name; }

class wine_ctrl_z : public ::testing::TestWithParam<ctrl_z_case> {};

// Ctrl+Z in a line typed on the console ends the input there: what came
// before it counts, nothing after it is read. Wine's terminal cannot pass
// Ctrl+Z on, so the keys go into the console's input as presses.
TEST_P(wine_ctrl_z, ends_the_input_on_a_console)
{
    const ctrl_z_case& c = GetParam();
    pty_program run = start(cornercheck, c.keys);
    ASSERT_STARTED(run);
    ASSERT_TRUE(run.read_until(inactive_title(cornercheck), start_time)) << escaped(run.screen());
    EXPECT_NE(visible(run.screen()).find(c.verdict), std::string::npos) << escaped(run.screen());
    // The keys typed after the Ctrl+Z are dropped: a new one closes the window.
    run.type("x");
    ASSERT_TRUE(run.wait_exit(10s));
    EXPECT_EQ(run.exit_status(), 0);
}

const ctrl_z_case ctrl_z_cases[] = {
    {"after_the_last_number", "3 4 5\x1a\r", right_triangle},
    {"after_two_numbers",
     "3 4\x1a\r"
     "5\r",
     rejected},
    {"alone_on_a_line",
     "3 4\r\x1a\r"
     "5\r",
     rejected},
};

std::string ctrl_z_name(const ::testing::TestParamInfo<ctrl_z_case>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(wine_window, wine_ctrl_z, ::testing::ValuesIn(ctrl_z_cases), ctrl_z_name);

TEST(wine_window, dos_program_has_no_title_and_ends_at_once)
{
    pty_program run = start(program("longside"));
    ASSERT_CONSOLE_READY(run);
    ASSERT_TRUE(run.read_until("primo cateto", start_time)) << escaped(run.screen());
    run.type("3\r");
    ASSERT_TRUE(run.read_until("secondo cateto")) << escaped(run.screen());
    run.type("4\r");
    ASSERT_TRUE(run.wait_exit(10s)) << "the program waited after its last text";
    EXPECT_EQ(run.exit_status(), 0);
    EXPECT_EQ(run.screen().find("\x1b]"), std::string::npos) << escaped(run.screen());
    EXPECT_TRUE(visible(run.screen()).ends_with("l'ipotenusa del triangolo rettangolo e' 5.000000"))
        << escaped(run.screen());
}

// Typed on the console, written to a pipe: the output is the dialogue alone,
// byte for byte in Windows-1252, with no title and no wait.
TEST(wine_window, output_on_a_pipe_gets_the_dialogue_alone)
{
    pty_program run = start(program("boxkind"), {}, {.output_on_pipe = true});
    ASSERT_CONSOLE_READY(run);
    run.type("0 0 0\r");
    ASSERT_TRUE(run.wait_exit(start_time)) << "the program waited after its last text";
    EXPECT_EQ(run.exit_status(), 0);
    EXPECT_EQ(escaped(run.piped()), escaped("introduci 3 misure A,B e C di un parallelepipedo potenziale \n"
                                            "il parallelepipedo potenziale \xE8 un: PUNTO"));
    EXPECT_EQ(run.screen().find("\x1b]"), std::string::npos) << escaped(run.screen());
}

// A message-mode pipe hands a message longer than a read in parts, each
// but the last with ERROR_MORE_DATA: more to come, not the end. The number
// lies beyond the first 64 KiB of the one message.
TEST(wine_pipe, message_longer_than_a_read_is_read_whole)
{
    const std::string input = std::string(70000, ' ') + "7 0\n";
    const auto from_input = [&input]() -> testing_support::input_stream {
        return [&input, at = std::size_t{0}](char* buffer, std::size_t size) mutable {
            const std::size_t part = input.copy(buffer, size, at);
            at += part;
            return part;
        };
    };
    const std::string evenodd = program("evenodd");
    const testing_support::run_result plain =
        testing_support::run_streaming(launcher, from_input(), {.arguments = {evenodd}, .timeout = start_time});
    const testing_support::run_result message = testing_support::run_streaming(
        launcher, from_input(), {.arguments = {test_program("message_pipe"), evenodd}, .timeout = start_time});
    EXPECT_TRUE(plain.output.ends_with("inseriti \xE8: -7 \n")) << escaped(plain.output);
    EXPECT_EQ(escaped(message.output), escaped(plain.output)) << message.errors;
    EXPECT_EQ(message.exit_status, 0);
}

}  // namespace
