// The list of the exercises, and how a name finds one.
#include <dialogues/exercises.hpp>

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// Comparing addresses catches two entries whose names are equal ignoring case, since find_exercise
// would always return the earlier one.
TEST(find_exercise, finds_each_exercise_by_its_own_name)
{
    for (const quaderno::exercise& e : quaderno::all_exercises()) EXPECT_EQ(quaderno::find_exercise(e.name), &e);
}

TEST(find_exercise, ignores_the_case_of_the_letters)
{
    // The ASSERT stops the test here if the name is missing, before the dereference on the next
    // line.
    const quaderno::exercise* stockorder = quaderno::find_exercise("stockorder");
    ASSERT_NE(stockorder, nullptr);
    EXPECT_EQ(stockorder->name, "stockorder");
    EXPECT_EQ(quaderno::find_exercise("Stockorder"), stockorder);
    EXPECT_EQ(quaderno::find_exercise("STOCKORDER"), stockorder);
}

// The suffix is matched ignoring case like the name itself, so ".EXE" is dropped just as ".exe"
// is.
TEST(find_exercise, ignores_a_trailing_exe)
{
    const quaderno::exercise* stockorder = quaderno::find_exercise("stockorder");
    EXPECT_EQ(quaderno::find_exercise("stockorder.exe"), stockorder);
    EXPECT_EQ(quaderno::find_exercise("Stockorder.EXE"), stockorder);
}

TEST(find_exercise, returns_nullptr_for_an_unknown_name)
{
    // "stockorders" and "stock" fail because the names must match in full length;
    // "stockorder.exe.exe" loses only one suffix; ".exe" keeps its suffix because it is no longer
    // than it; "stockorder.txt" has no ".exe" to drop.
    EXPECT_EQ(quaderno::find_exercise("stockorders"), nullptr);
    EXPECT_EQ(quaderno::find_exercise("stock"), nullptr);
    EXPECT_EQ(quaderno::find_exercise(".exe"), nullptr);
    EXPECT_EQ(quaderno::find_exercise("stockorder.exe.exe"), nullptr);
    EXPECT_EQ(quaderno::find_exercise("stockorder.txt"), nullptr);
    EXPECT_EQ(quaderno::find_exercise(""), nullptr);
}

TEST(all_exercises, lists_the_eleven_in_the_order_of_the_readme)
{
    const char* const readme[] = {"longside", "midspot",    "cornercheck", "boxkind",   "twinscan",  "upcheck",
                                  "evenodd",  "hiddenpick", "guessback",   "flatprice", "stockorder"};
    const auto all = quaderno::all_exercises();
    // Checking the size first, with an ASSERT, keeps the loop below from indexing past the end of
    // readme.
    ASSERT_EQ(all.size(), std::size(readme));
    for (std::size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i].name, readme[i]);
    // The game exercises must keep their own kinds, which select how the checker plays them;
    // boxkind stands for the ordinary run-and-compare kind.
    EXPECT_EQ(quaderno::find_exercise("hiddenpick")->kind, quaderno::exercise_kind::hiddenpick);
    EXPECT_EQ(quaderno::find_exercise("guessback")->kind, quaderno::exercise_kind::guessback);
    EXPECT_EQ(quaderno::find_exercise("boxkind")->kind, quaderno::exercise_kind::dialogue);
}

// Case names are also GoogleTest parameter names: letters, digits and
// underscores, unique within a table.
TEST(all_exercises, name_each_case_once_in_letters_digits_and_underscores)
{
    for (const quaderno::exercise& e : quaderno::all_exercises()) {
        // An empty table would leave an exercise with nothing to run.
        EXPECT_FALSE(e.cases.empty()) << e.name;
        std::set<std::string> names;
        for (const quaderno::dialogue_case& c : e.cases) {
            // insert reports false in second when the name is already in the set, which flags a
            // duplicate within this table.
            EXPECT_TRUE(names.insert(c.name).second) << e.name << ": " << c.name;
            // An empty name is checked with an ASSERT, which ends the whole test at the first one
            // found.
            ASSERT_FALSE(c.name.empty()) << e.name;
            for (const char letter : c.name)
                EXPECT_TRUE((letter >= 'a' && letter <= 'z') || (letter >= '0' && letter <= '9') || letter == '_')
                    << e.name << ": " << c.name;
        }
    }
}

// A note where the exercise's own text would look like the checker's
// mistake: every stockorder case (its spellings), and cornercheck's cases
// with sides tied for the largest (their glued verdicts).
TEST(all_exercises, give_a_note_where_the_exercise_looks_wrong)
{
    for (const quaderno::dialogue_case& c : quaderno::find_exercise("stockorder")->cases) {
        // Every stockorder case must quote both misspellings, so that a student sees them
        // explained whichever case fails.
        EXPECT_NE(c.note.find("«qantità»"), std::string::npos) << c.name;
        EXPECT_NE(c.note.find("«richisti»"), std::string::npos) << c.name;
    }
    std::size_t glued = 0;
    for (const quaderno::dialogue_case& c : quaderno::find_exercise("cornercheck")->cases)
        if (!c.note.empty()) {
            ++glued;
            EXPECT_NE(c.note.find("«…rettangoloi 3 numeri…»"), std::string::npos) << c.name;
        }
    // Exactly six cornercheck cases carry a note, and each of them quotes the glued verdict.
    EXPECT_EQ(glued, 6u);
}

}  // namespace
