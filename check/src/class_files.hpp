// A class on the disk, read into the files that check/core/class_layout.hpp
// sorts: a folder, walked, or a zip archive (class_zip.hpp).
#pragma once

#include "class_zip.hpp"

#include <check/core/class_layout.hpp>

#include <memory>
#include <string>
#include <vector>

namespace check {

struct class_files {
    std::string name;                      // the class: its folder's name, or its archive's without .zip
    std::string folder;                    // a folder's path; empty for an archive
    std::unique_ptr<zip_archive> archive;  // an archive
    std::vector<class_file> files;
    std::vector<class_notice> notices;  // on the archive as a whole
};

// Reads the folder or the zip archive at `path` (UTF-8); false, with why
// in Italian in `error`, when it is neither or cannot be read.
bool read_class_files(const std::string& path, class_files& out, std::string& error);

// Reads one of the class's files (its path as in `files`) into `bytes`; a
// folder's file larger than source_bytes is too_large, and one that cannot
// be read damaged.
zip_reading read_class_file(class_files& from, const std::string& path, std::string& bytes);

// The path on the disk of a folder's file.
std::string on_disk(const class_files& from, const std::string& path);

}  // namespace check
