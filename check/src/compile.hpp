// A student's C or C++ source, compiled with the system's compiler before it
// is checked.
#pragma once

#include "os.hpp"

#include <filesystem>
#include <string>
#include <vector>

namespace check {

// Returns the name with its ASCII letters in lower case: file names are
// compared as Windows compares them ("Boxkind.C" is boxkind's source).
std::string lowercase(std::string name);

struct compiled {
    bool ok = false;
    bool no_compiler = false;  // there is no compiler to run, which is no fault of the program
    std::string program;       // the built program, when ok
    std::string messages;      // the compiler's first messages, or why there is none
};

// Compiles `source`, a file that source_language() knows, into a program in
// `folder` with `compiler` (empty: the first that os::compilers() finds),
// the maths library linked.
compiled compile(const std::string& source, const std::filesystem::path& folder, const std::string& compiler);

// A folder of its own under the system's temporary folder, removed with
// everything in it when this ends.
class scratch_folder {
public:
    scratch_folder();
    ~scratch_folder();
    scratch_folder(const scratch_folder&) = delete;
    scratch_folder& operator=(const scratch_folder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace check
