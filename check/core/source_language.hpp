// The language of a student's source, by how its file's name ends: read
// alike by the compiling of a source and by the sorting of a class's files.
#pragma once

#include <optional>
#include <string>

namespace check {

enum class language { c, cpp };

// .c (and .C, as Windows users name it) is C; .cpp, .cc and .cxx, in any
// case, are C++, Dev-C++ naming every new program main.cpp. None for any
// other name.
std::optional<language> source_language(const std::string& name);

}  // namespace check
