// Times the search for programs too alike (check/core/similarity.hpp) on a
// class of `students` students with the eleven exercises each, every
// exercise's programs made from the fixture class of stockorder programs
// (written apart, and one copy), each student's own with a line of their
// own, so that no two are the same bytes. Prints the median of `runs`.
//
//   similarity_bench FIXTURE_CLASS [STUDENTS [RUNS]]
#include <check/core/classroom.hpp>
#include <check/core/similarity.hpp>
#include <dialogues/exercises.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace fs = std::filesystem;

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: similarity_bench FIXTURE_CLASS [STUDENTS [RUNS]]\n");
        return 2;
    }
    const std::size_t students = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 25;
    const std::size_t runs = argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 5;
    std::vector<std::string> sources;
    for (const auto& file : fs::directory_iterator(argv[1])) {
        std::ifstream in(file.path(), std::ios::binary);
        sources.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::sort(sources.begin(), sources.end());
    if (sources.empty()) return 2;

    check::class_result result;
    for (std::size_t s = 0; s < students; ++s) result.students.push_back("studente" + std::to_string(s));
    for (const quaderno::exercise& e : quaderno::all_exercises()) {
        result.exercises.emplace_back(e.name);
        for (std::size_t s = 0; s < students; ++s) {
            check::class_entry entry;
            entry.student = result.students[s];
            entry.exercise = std::string(e.name);
            entry.source = sources[s % sources.size()] + "/* " + entry.student + " */\n";
            result.entries.push_back(std::move(entry));
        }
    }
    std::vector<double> seconds;
    std::size_t pairs = 0;
    for (std::size_t run = 0; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        pairs = check::similar_programs(result).size();
        seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(seconds.begin(), seconds.end());
    std::printf("%zu students x %zu exercises compared in %.3f s (median of %zu; %zu pairs)\n", students,
                result.exercises.size(), seconds[seconds.size() / 2], runs, pairs);
}
