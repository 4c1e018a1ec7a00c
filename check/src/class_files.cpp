// Reading a class from the disk (class_files.hpp).
#include "class_files.hpp"

#include "compile.hpp"
#include "os.hpp"
#include "utf8_path.hpp"

#include <fstream>

namespace check {

namespace fs = std::filesystem;

namespace {

// How deep a folder is walked: a student's folder, and two folders in it
// (Moodle's submission folder, a project's), which is all a class needs.
constexpr int deepest = 3;

bool is_executable(const fs::path& file)
{
    std::error_code ignored;
    const fs::perms p = fs::status(file, ignored).permissions();
    return (p & (fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec)) != fs::perms::none;
}

// A program that runs as it is: an .exe on Windows, an executable file
// with no extension on POSIX.
bool is_program(const fs::path& file)
{
    const std::string extension = lowercase(utf8_of(file.extension()));
    return extension == os::executable_suffix && (!extension.empty() || is_executable(file));
}

// Lists a folder's files, to `deepest` and no more than an archive's.
std::vector<class_file> list_folder(const fs::path& folder)
{
    std::vector<class_file> files;
    std::error_code failed;
    fs::recursive_directory_iterator walk(folder, fs::directory_options::skip_permission_denied, failed);
    for (; !failed && walk != fs::recursive_directory_iterator() && files.size() < archive_files;
         walk.increment(failed)) {
        if (walk.depth() >= deepest) walk.disable_recursion_pending();
        std::error_code ignored;
        if (!walk->is_regular_file(ignored)) continue;
        files.push_back(
            {utf8_of(walk->path().lexically_relative(folder).generic_u8string()), is_program(walk->path())});
    }
    return files;
}

// The class's name: the folder's own, or the archive's without its extension.
std::string class_name(const fs::path& path, bool archive)
{
    fs::path whole = fs::absolute(path).lexically_normal();
    if (!whole.has_filename()) whole = whole.parent_path();
    return utf8_of(archive ? whole.stem() : whole.filename());
}

}  // namespace

bool read_class_files(const std::string& path, class_files& out, std::string& error)
{
    const fs::path place = path_of(path);
    std::error_code ignored;
    if (fs::is_directory(place, ignored)) {
        out.name = class_name(place, false);
        out.folder = path;
        out.files = list_folder(place);
        return true;
    }
    if (!fs::is_regular_file(place, ignored)) {
        error = path + " non è una cartella né un archivio zip";
        return false;
    }
    out.name = class_name(place, true);
    out.archive = std::make_unique<zip_archive>();
    if (!out.archive->open(path, error)) return false;
    for (const std::string& name : out.archive->names()) out.files.push_back({name, false});
    if (out.archive->entries() > archive_files)
        out.notices.push_back({notice_kind::too_many_files, "", "", "", out.archive->entries()});
    return true;
}

zip_reading read_class_file(class_files& from, const std::string& path, std::string& bytes)
{
    if (from.archive) return from.archive->read(path, bytes);
    // Read at its own size: the sources of a whole class are kept until the
    // end, and each program checked is started from this process.
    const fs::path file = path_of(on_disk(from, path));
    std::error_code failed;
    const std::uintmax_t size = fs::file_size(file, failed);
    bytes.clear();
    if (failed) return zip_reading::damaged;
    if (size > source_bytes) return zip_reading::too_large;
    bytes.resize(static_cast<std::size_t>(size));
    std::ifstream in(file, std::ios::binary);
    in.read(bytes.data(), static_cast<std::streamsize>(size));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return zip_reading::read;
}

std::string on_disk(const class_files& from, const std::string& path)
{
    return utf8_of(path_of(from.folder) / path_of(path));
}

}  // namespace check
