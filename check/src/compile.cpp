// Compiling a student's C source. Where the system has no conio.h (POSIX), a
// small one stands in, so that a program written for Windows with getch()
// compiles and runs as it does there.
#include "compile.hpp"

#include "os.hpp"

#include <atomic>
#include <chrono>
#include <fstream>
#include <random>

namespace check {

namespace {

// Stands in for Windows' conio.h where there is none. The checker types an
// answer as a line on standard input there, so a key is the next character
// that is not the end of a line.
constexpr const char* conio_h = R"(/* conio.h for programs written for Windows, as quaderno-check compiles them. */
#ifndef QUADERNO_CONIO_H
#define QUADERNO_CONIO_H
#include <stdio.h>
static inline int getch(void)
{
    int c;
    do c = getchar();
    while (c == '\n' || c == '\r');
    return c;
}
static inline int getche(void) { return getch(); }
static inline int _getch(void) { return getch(); }
static inline int _getche(void) { return getch(); }
static inline int kbhit(void) { return 1; }
static inline void clrscr(void) {}
#endif
)";

// How long a compiler may take over one program.
constexpr std::chrono::seconds compile_time{60};

}  // namespace

std::string lowercase(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

bool is_c_source(const std::string& path)
{
    return lowercase(std::filesystem::path(path).extension().string()) == ".c";
}

compiled compile(const std::string& source, const std::filesystem::path& folder, const std::string& compiler)
{
    compiled result;
    std::string cc = compiler;
    if (cc.empty()) {
        const std::vector<std::string> found = os::c_compilers();
        if (found.empty()) {
            result.no_compiler = true;
            result.messages = "nessun compilatore C trovato (installa gcc, oppure indicane uno con --cc)";
            return result;
        }
        cc = found.front();
    }
    const std::filesystem::path program =
        folder / (std::filesystem::path(source).stem().string() + os::executable_suffix);
    std::vector<std::string> command = {cc, source, "-o", program.string()};
    if (std::string(os::executable_suffix).empty()) {
        std::ofstream(folder / "conio.h") << conio_h;
        command.push_back("-I" + folder.string());
    }
    command.push_back("-lm");

    os::session_options options;
    options.memory_limit = std::size_t{2} << 30;
    std::string error;
    std::unique_ptr<session> run = os::start(command, options, error);
    if (!run) {
        result.no_compiler = true;
        result.messages = "impossibile avviare il compilatore " + cc + ": " + error;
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
        result.messages = e.errors.empty() ? "il compilatore è terminato con un errore" : e.errors;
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
