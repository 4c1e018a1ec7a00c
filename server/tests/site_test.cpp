// Which file of the site a request's target names, and which files a site's
// folder offers: nothing outside it, however the target or a link spells it.
#include "site.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace {

namespace fs = std::filesystem;

// A site in a scratch folder, beside a file that must never be served.
class site_folder : public ::testing::Test {
protected:
    // The folder is named after the test and cleared first, so no test sees another's files or a
    // previous run's leftovers; each file holds its own name, and secret.txt sits outside the
    // site.
    void SetUp() override
    {
        base = fs::temp_directory_path() /
               (std::string("sito_test_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(base);
        fs::create_directories(base / "site" / "bin");
        fs::create_directories(base / "site" / "compiler");
        for (const char* name : {"index.html", "page.js", "bin/boxkind.wasm", "compiler/llvm.wasm",
                                 "compiler/llvm.wasm.br", "compiler/llvm.wasm.gz"})
            std::ofstream(base / "site" / name) << name;
        std::ofstream(base / "secret.txt") << "secret";
    }
    void TearDown() override { fs::remove_all(base); }

    // A folder that fails still gives an empty site, so the test goes on and reports the error.
    sito::site read()
    {
        std::string error;
        const std::optional<sito::site> files = sito::read_site(base / "site", error);
        EXPECT_TRUE(files) << error;
        return files.value_or(sito::site{});
    }

    fs::path base;
};

// The names come sorted, as the map orders them; the .br and .gz copies are served as files too,
// besides marking the file they sit beside.
TEST_F(site_folder, offers_every_file_under_its_path_with_its_precompressed_copies)
{
    const sito::site files = read();
    std::vector<std::string> names;
    for (const auto& [name, file] : files) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"/bin/boxkind.wasm", "/compiler/llvm.wasm", "/compiler/llvm.wasm.br",
                                               "/compiler/llvm.wasm.gz", "/index.html", "/page.js"}));
    EXPECT_TRUE(files.at("/compiler/llvm.wasm").brotli);
    EXPECT_TRUE(files.at("/compiler/llvm.wasm").gzip);
    EXPECT_FALSE(files.at("/page.js").brotli || files.at("/page.js").gzip);
}

// One link leads to a file outside, one to the folder above the site; only the relative link to
// page.js stays inside and is kept.
TEST_F(site_folder, offers_no_link_that_leads_out_of_it)
{
    fs::create_symlink(base / "secret.txt", base / "site" / "secret.txt");
    fs::create_symlink(base, base / "site" / "up");
    fs::create_symlink("page.js", base / "site" / "same-page.js");
    const sito::site files = read();
    EXPECT_FALSE(files.contains("/secret.txt"));
    EXPECT_FALSE(files.contains("/up/secret.txt"));
    EXPECT_TRUE(files.contains("/same-page.js"));
}

// A missing index.html, or a missing folder, is no site.
TEST_F(site_folder, without_an_index_is_no_site)
{
    fs::remove(base / "site" / "index.html");
    std::string error;
    EXPECT_FALSE(sito::read_site(base / "site", error));
    EXPECT_EQ(error,
              "nella cartella " + sito::display(base / "site") + " non c'è il sito di quaderno (manca index.html)");
    EXPECT_FALSE(sito::read_site(base / "nowhere", error));
}

// Query and fragment are dropped and plain escapes decoded; names match case by case, so
// "/INDEX.HTML", "/con" and a "::$DATA" suffix are simply missing (404). Dot segments, raw or
// escaped, empty segments, escaped slashes, backslashes or NUL, malformed escapes and any target
// not starting with "/" are refused (400).
TEST_F(site_folder, finds_what_a_target_names)
{
    const sito::site files = read();
    struct target_case {
        const char* target;
        int status;
        const char* name;
    };
    for (const target_case& c : std::vector<target_case>{
             {"/", 200, "/index.html"},
             {"/index.html?v=2", 200, "/index.html"},
             {"/index.html#boxkind", 200, "/index.html"},
             {"/bin/boxkind.wasm", 200, "/bin/boxkind.wasm"},
             {"/bin/%62oxkind.wasm", 200, "/bin/boxkind.wasm"},
             {"/bin/", 404, ""},  // a folder without an index: no listing
             {"/bin", 404, ""},
             {"/missing.js", 404, ""},
             {"/INDEX.HTML", 404, ""},
             {"/con", 404, ""},
             {"/index.html::$DATA", 404, ""},
             {"/../secret.txt", 400, ""},
             {"/bin/../../secret.txt", 400, ""},
             {"/%2e%2e/secret.txt", 400, ""},
             {"/%2E%2E/secret.txt", 400, ""},
             {"/bin/%2e%2e/index.html", 400, ""},
             {"/./index.html", 400, ""},
             {"/bin%2fboxkind.wasm", 400, ""},
             {"/bin%2Fboxkind.wasm", 400, ""},
             {"/bin%5cboxkind.wasm", 400, ""},
             {"/bin\\boxkind.wasm", 400, ""},
             {"/index.html%00.js", 400, ""},
             {"//etc/passwd", 400, ""},
             {"/bin//boxkind.wasm", 400, ""},
             {"/%", 400, ""},
             {"/%4", 400, ""},
             {"/%zz", 400, ""},
             {"index.html", 400, ""},
             {"http://host/index.html", 400, ""},
             {"*", 400, ""},
             {"", 400, ""},
         }) {
        const sito::found found = sito::find(files, c.target);
        EXPECT_EQ(found.status, c.status) << c.target;
        EXPECT_EQ(found.name, c.name) << c.target;
        // A file is found exactly when the status is 200.
        EXPECT_EQ(found.file != nullptr, c.status == 200) << c.target;
    }
}

}  // namespace
