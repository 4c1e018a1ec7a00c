// Compiling a student's C or C++ source. Where the system has no conio.h
// (POSIX), a small one stands in (check/student/conio.h), so that a program
// written for Windows with getch() compiles and runs as it does there.
#include "compile.hpp"

#include "conio_h.hpp"

#include <check/core/verdicts.hpp>

#include <atomic>
#include <chrono>
#include <fstream>
#include <random>

namespace check {

namespace {

// How long a compiler may take over one program.
constexpr std::chrono::seconds compile_time{60};

}  // namespace

std::string lowercase(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

compiled compile(const std::string& source, const std::filesystem::path& folder, const std::string& compiler)
{
    compiled result;
    const language written_in = source_language(source).value_or(language::c);
    std::string cc = compiler;
    if (cc.empty()) {
        const std::vector<std::string> found = os::compilers(written_in);
        if (found.empty()) {
            result.no_compiler = true;
            result.messages = verdicts::no_compiler(written_in == language::cpp);
            return result;
        }
        cc = found.front();
    }
    const std::filesystem::path program =
        folder / (std::filesystem::path(source).stem().string() + os::executable_suffix);
    // The language said outright: gcc takes boxkind.C for C++, and knows no
    // .CXX at all.
    std::vector<std::string> command = {
        cc, "-x", written_in == language::cpp ? "c++" : "c", source, "-x", "none", "-o", program.string()};
    if (std::string(os::executable_suffix).empty()) {
        std::ofstream(folder / "conio.h") << conio_h;
        command.push_back("-I" + folder.string());
    }
    for (std::string& option : os::link_options()) command.push_back(std::move(option));
    command.push_back("-lm");

    os::session_options options;
    options.memory_limit = std::size_t{2} << 30;
    start_error error;
    std::unique_ptr<session> run = os::start(command, options, error);
    if (!run) {
        result.no_compiler = true;
        result.messages = verdicts::compiler_not_started(cc, error);
        return result;
    }
    run->end_input();
    const auto until = clock::now() + compile_time;
    while (run->read(until).end == turn_end::waiting) {}
    const ending e = run->finish(until);
    result.ok = !e.crashed && e.code == 0 && std::filesystem::exists(program);
    if (result.ok)
        result.program = program.string();
    else
        result.messages = e.errors.empty() ? verdicts::compiler_failed : e.errors;
    return result;
}

scratch_folder::scratch_folder()
{
    static std::atomic<unsigned> made{0};
    std::random_device random;
    const std::string name = "quaderno-check-" + std::to_string(random()) + "-" + std::to_string(made++);
    path_ = std::filesystem::temp_directory_path() / name;
    std::filesystem::create_directories(path_);
}

scratch_folder::~scratch_folder()
{
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace check
