// A class's zip archive (Moodle's "Scarica tutte le consegne", or a folder
// zipped by a teacher), read with libzip from memory: nothing of it is ever
// written to the disk under the names it holds. Its names come as UTF-8,
// from CP437 where the archive does not mark them as UTF-8. What it holds is
// outside input: only its first files are listed, and a file is read
// counting its real bytes as they expand, against the limits of
// class_layout.hpp.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace check {

enum class zip_reading {
    read,
    damaged,       // its data or its checksum is wrong, or it is encrypted
    too_large,     // it expands past source_bytes
    beyond_limit,  // the files read so far already expand to archive_bytes
};

class zip_archive {
public:
    zip_archive();
    ~zip_archive();
    zip_archive(const zip_archive&) = delete;
    zip_archive& operator=(const zip_archive&) = delete;

    // Reads the archive at `path` (UTF-8); false, with why in Italian in `error`.
    bool open(const std::string& path, std::string& error);

    // How many entries the archive holds, folders included.
    std::size_t entries() const;

    // The names of its files among the first archive_files entries.
    std::vector<std::string> names() const;

    // Reads the file named `name` (as names() gives it) into `bytes`.
    zip_reading read(const std::string& name, std::string& bytes);

private:
    struct state;
    std::unique_ptr<state> state_;
};

}  // namespace check
