// A class's zip archive read (check/src/class_zip.cpp): names in UTF-8 and
// in CP437, and what an archive from outside may hold: a damaged file, a
// file that claims to be small and expands without end, more than its
// limits in all, and a file that is no archive. And a folder's source read
// (class_files.cpp).
#include "zip_writer.hpp"

#include <check/core/class_layout.hpp>
#include <check/src/class_files.hpp>
#include <check/src/class_zip.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using namespace check;
using check_tests::zip_member;
using check_tests::zip_of;

// Writes the archive to a file of the tests' and opens it.
void open(zip_archive& archive, const std::string& bytes, const std::string& name = "classe.zip")
{
    const std::string path = testing::TempDir() + name;
    std::ofstream(path, std::ios::binary) << bytes;
    std::string error;
    ASSERT_TRUE(archive.open(path, error)) << error;
}

const std::string source = "int main(void) { return 0; }\n";

TEST(zip, names_come_as_utf8_from_utf8_or_cp437)
{
    zip_archive archive;
    open(archive, zip_of({{"Niccol\xC3\xB2 Rossi/stockorder.c", source, true},
                          {"Nicol\x8A Bianchi/stockorder.c", source, false},
                          {"Luca\\stockorder.c", source, false}}));
    EXPECT_EQ(archive.names(), (std::vector<std::string>{"Luca\\stockorder.c", "Niccolò Rossi/stockorder.c",
                                                         "Nicolè Bianchi/stockorder.c"}));
    std::string bytes;
    EXPECT_EQ(archive.read("Nicolè Bianchi/stockorder.c", bytes), zip_reading::read);
    EXPECT_EQ(bytes, source);
}

TEST(zip, a_damaged_file_or_one_expanding_past_a_source_is_not_read)
{
    zip_archive archive;
    // Compressible, so that a few megabytes take a few kilobytes.
    const std::string huge(5'000'000, ' ');
    open(archive, zip_of({{"anna/a.c", source + std::string(2000, 'x'), true, true},
                          {"bruno/a.c", huge, true, false, 200},
                          {"carla/a.c", huge},
                          {"dario/a.c", source}}));
    std::string bytes;
    EXPECT_EQ(archive.read("anna/a.c", bytes), zip_reading::damaged);
    // It claims 200 bytes: its real bytes are counted as they expand.
    EXPECT_EQ(archive.read("bruno/a.c", bytes), zip_reading::too_large);
    EXPECT_EQ(archive.read("carla/a.c", bytes), zip_reading::too_large);
    EXPECT_EQ(archive.read("dario/a.c", bytes), zip_reading::read);
    EXPECT_EQ(bytes, source);
}

TEST(zip, reads_no_more_than_its_limits_in_all)
{
    // Numbered names (GCC 12 warns wrongly of "s" + std::to_string(i)).
    const auto numbered = [](std::string name, std::size_t i, const char* end) {
        name += std::to_string(i);
        name += end;
        return name;
    };
    std::vector<zip_member> members;
    const std::size_t sources = archive_bytes / source_bytes + 5;
    for (std::size_t i = 0; i < sources; ++i)
        members.push_back({numbered("s", 1000 + i, "/a.c"), std::string(source_bytes - 10, ' ')});
    for (std::size_t i = members.size(); i <= archive_files; ++i)
        members.push_back({numbered("note/", i, ".txt"), "x"});
    zip_archive archive;
    open(archive, zip_of(members));
    EXPECT_EQ(archive.entries(), archive_files + 1);
    EXPECT_EQ(archive.names().size(), archive_files);
    std::size_t read = 0, beyond = 0;
    std::string bytes;
    for (std::size_t i = 0; i < sources; ++i) {
        const zip_reading outcome = archive.read(members[i].name, bytes);
        read += outcome == zip_reading::read ? 1 : 0;
        beyond += outcome == zip_reading::beyond_limit ? 1 : 0;
    }
    EXPECT_EQ(read, archive_bytes / (source_bytes - 10));
    EXPECT_EQ(read + beyond, sources);
}

TEST(zip, a_file_that_is_no_archive_is_said_so)
{
    const std::string path = testing::TempDir() + "classe_finta.zip";
    std::ofstream(path) << "consegne della 3B\n";
    zip_archive archive;
    std::string error;
    EXPECT_FALSE(archive.open(path, error));
    EXPECT_EQ(error, path + " non è un archivio zip che si possa leggere");
}

// A class's sources are kept until the end, and every program is started
// from the checker's process: each source takes its own size, not the most
// a source may have (25 students' read that way made the checker 3 times
// slower to start each program).
TEST(class_files, a_folders_source_takes_its_own_size)
{
    const std::filesystem::path folder = std::filesystem::path(testing::TempDir()) / "classe_piccola";
    std::filesystem::create_directories(folder / "anna");
    std::ofstream(folder / "anna/longside.c", std::ios::binary) << source;
    std::ofstream(folder / "anna/grande.c", std::ios::binary) << std::string(source_bytes + 1, ' ');
    class_files from;
    std::string error;
    ASSERT_TRUE(read_class_files(folder.string(), from, error)) << error;
    std::string bytes;
    EXPECT_EQ(read_class_file(from, "anna/longside.c", bytes), zip_reading::read);
    EXPECT_EQ(bytes, source);
    EXPECT_LT(bytes.capacity(), 4096u);
    EXPECT_EQ(read_class_file(from, "anna/grande.c", bytes), zip_reading::too_large);
}

}  // namespace
