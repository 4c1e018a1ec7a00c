// Paths as the checker keeps them, in UTF-8, and as std::filesystem takes
// them: on Windows a narrow string is read in the system's code page, which
// would garble a student's accented name, so UTF-8 goes through char8_t.
#pragma once

#include <filesystem>
#include <string>

namespace check {

inline std::filesystem::path path_of(const std::string& utf8)
{
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

inline std::string utf8_of(const std::u8string& text) { return std::string(text.begin(), text.end()); }

inline std::string utf8_of(const std::filesystem::path& path) { return utf8_of(path.u8string()); }

}  // namespace check
