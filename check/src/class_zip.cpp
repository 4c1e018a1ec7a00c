// Reading a class's zip archive with libzip (class_zip.hpp).
#include "class_zip.hpp"

#include "utf8_path.hpp"

#include <check/core/class_layout.hpp>

#include <zip.h>

#include <fstream>
#include <map>

namespace check {

namespace {

// The largest archive read: a class's download, compiled programs and all,
// stays well below it, and it is read whole into memory.
constexpr std::uintmax_t largest_archive = std::uintmax_t{512} << 20;

}  // namespace

struct zip_archive::state {
    std::string bytes;  // the archive, which libzip reads in place
    zip_t* zip = nullptr;
    std::map<std::string, zip_uint64_t> files;  // the files listed, by name
    std::size_t expanded = 0;                   // the bytes read so far, in all
};

zip_archive::zip_archive() : state_(std::make_unique<state>()) {}

zip_archive::~zip_archive()
{
    if (state_->zip != nullptr) zip_discard(state_->zip);
}

bool zip_archive::open(const std::string& path, std::string& error)
{
    std::error_code failed;
    const std::filesystem::path file = path_of(path);
    const std::uintmax_t size = std::filesystem::file_size(file, failed);
    if (failed) {
        error = "impossibile leggere " + path + ": " + failed.message();
        return false;
    }
    if (size > largest_archive) {
        error = path + " è troppo grande per l'archivio di una classe (più di 512 MB)";
        return false;
    }
    state_->bytes.resize(static_cast<std::size_t>(size));
    std::ifstream in(file, std::ios::binary);
    if (!in.read(state_->bytes.data(), static_cast<std::streamsize>(size))) {
        error = "impossibile leggere " + path;
        return false;
    }
    zip_error_t why;
    zip_error_init(&why);
    zip_source_t* source = zip_source_buffer_create(state_->bytes.data(), state_->bytes.size(), 0, &why);
    if (source != nullptr) state_->zip = zip_open_from_source(source, ZIP_RDONLY, &why);
    if (state_->zip == nullptr) {
        if (source != nullptr) zip_source_free(source);
        zip_error_fini(&why);
        error = path + " non è un archivio zip che si possa leggere";
        return false;
    }
    zip_error_fini(&why);
    const std::size_t listed = std::min(entries(), archive_files);
    for (zip_uint64_t i = 0; i < listed; ++i) {
        // Names in UTF-8 as they are, or from CP437 where they are not UTF-8.
        const char* name = zip_get_name(state_->zip, i, ZIP_FL_ENC_GUESS);
        if (name != nullptr && *name != '\0' && std::string_view(name).back() != '/') state_->files.emplace(name, i);
    }
    return true;
}

std::size_t zip_archive::entries() const
{
    const zip_int64_t count = zip_get_num_entries(state_->zip, 0);
    return count < 0 ? 0 : static_cast<std::size_t>(count);
}

std::vector<std::string> zip_archive::names() const
{
    std::vector<std::string> out;
    for (const auto& file : state_->files) out.push_back(file.first);
    return out;
}

zip_reading zip_archive::read(const std::string& name, std::string& bytes)
{
    if (state_->expanded >= archive_bytes) return zip_reading::beyond_limit;
    const auto found = state_->files.find(name);
    if (found == state_->files.end()) return zip_reading::damaged;
    // The size the archive claims is only a first check: the bytes are counted as they expand.
    zip_stat_t claimed;
    if (zip_stat_index(state_->zip, found->second, 0, &claimed) == 0 && (claimed.valid & ZIP_STAT_SIZE) != 0 &&
        claimed.size > source_bytes)
        return zip_reading::too_large;
    zip_file_t* file = zip_fopen_index(state_->zip, found->second, 0);
    if (file == nullptr) return zip_reading::damaged;
    const std::size_t limit = std::min(source_bytes, archive_bytes - state_->expanded);
    bytes.clear();
    char block[16384];
    zip_reading outcome = zip_reading::read;
    for (;;) {
        const zip_int64_t got = zip_fread(file, block, sizeof block);
        if (got < 0) outcome = zip_reading::damaged;
        if (got <= 0) break;
        state_->expanded += static_cast<std::size_t>(got);
        bytes.append(block, static_cast<std::size_t>(got));
        if (bytes.size() > limit) {
            outcome = limit < source_bytes ? zip_reading::beyond_limit : zip_reading::too_large;
            break;
        }
    }
    zip_fclose(file);
    if (outcome != zip_reading::read) bytes.clear();
    return outcome;
}

}  // namespace check
