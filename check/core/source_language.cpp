// The language of a student's source (source_language.hpp).
#include "source_language.hpp"

namespace check {

std::optional<language> source_language(const std::string& name)
{
    const std::size_t point = name.find_last_of("./\\");
    if (point == std::string::npos || name[point] != '.') return std::nullopt;
    std::string extension = name.substr(point);
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (extension == ".c") return language::c;
    if (extension == ".cpp" || extension == ".cc" || extension == ".cxx") return language::cpp;
    return std::nullopt;
}

}  // namespace check
