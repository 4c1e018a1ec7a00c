// The console's conversions against the C library's: reading "%d", "%lu" and
// "%f" from pending text against strtol, strtoul and strtof, and writing them
// against snprintf. Each benchmark handles one number per item.
#include "decimal.hpp"
#include "output.hpp"
#include "pending.hpp"

#include <console/console.hpp>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace console::detail;

// Every text holds this many numbers, and every benchmark reports this many items per iteration,
// so a console conversion and its C library rival compare per number.
constexpr std::size_t numbers_per_text = 4096;

// Returns numbers_per_text numbers made by `make`, one per line.
template <class Make> std::string text_of(Make make)
{
    // A fixed seed makes each text the same on every run, so one run's timings and the next's read
    // the same numbers.
    std::mt19937 random(12345);
    std::string text;
    for (std::size_t i = 0; i < numbers_per_text; ++i) text += make(random) + "\n";
    return text;
}

// r() % 65536 lies in 0..65535, and subtracting 32768 gives -32768..32767, the whole signed 16-bit
// range, so every value fits the int16_t that "%d" fills.
const std::string int16_text =
    text_of([](std::mt19937& r) { return std::to_string(static_cast<int>(r() % 65536) - 32768); });
// The generator's results are 32-bit, so these numbers cover the whole unsigned 32-bit range, up
// to ten digits each.
const std::string uint32_text = text_of([](std::mt19937& r) { return std::to_string(r()); });
// Each number has 0 to 6 decimals and lies from -100000 to about 185714.14 (1999999 / 7 - 100000),
// so 32 chars hold any of them.
const std::string real_text = text_of([](std::mt19937& r) {
    char number[32];
    std::snprintf(number, sizeof number, "%.*f", static_cast<int>(r() % 7),
                  static_cast<double>(r() % 2000000) / 7.0 - 100000.0);
    return std::string(number);
});

// Reads every number of `text` with the format, as scanf does.
template <class T, class Format> void read_all(benchmark::State& state, const std::string& text, const Format& fmt)
{
    for (auto _ : state) {
        // A new source each iteration starts reading again at the text's start, and the inner loop
        // reads exactly numbers_per_text numbers from it.
        source in = string_source(text.data(), text.size());
        T value{};
        // scan takes its targets as untyped pointers; the formats here have a single conversion,
        // so one target is enough.
        void* const targets[] = {&value};
        for (std::size_t i = 0; i < numbers_per_text; ++i) {
            scan(in, fmt.parsed, targets);
            benchmark::DoNotOptimize(value);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(numbers_per_text));
}

void read_d(benchmark::State& state)
{
    read_all<std::int16_t>(state, int16_text, console::scan_format<std::int16_t>("%d"));
}
void read_lu(benchmark::State& state)
{
    read_all<std::uint32_t>(state, uint32_text, console::scan_format<std::uint32_t>("%lu"));
}
void read_f(benchmark::State& state) { read_all<float>(state, real_text, console::scan_format<float>("%f")); }

// Reads every number of `text` with a C library parser.
template <class Parse> void parse_all(benchmark::State& state, const std::string& text, Parse parse)
{
    for (auto _ : state) {
        // strtol, strtoul and strtof skip leading white space, so the newline left before each
        // number is passed over. `end` then marks the first character after the number, where the
        // next parse starts.
        const char* next = text.c_str();
        for (std::size_t i = 0; i < numbers_per_text; ++i) {
            char* end = nullptr;
            benchmark::DoNotOptimize(parse(next, &end));
            next = end;
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(numbers_per_text));
}

void strtol_d(benchmark::State& state)
{
    // The long is narrowed to int16_t, as the console's "%d" stores into an int16_t, so both sides
    // produce the same type.
    parse_all(state, int16_text,
              [](const char* s, char** e) { return static_cast<std::int16_t>(std::strtol(s, e, 10)); });
}
void strtoul_lu(benchmark::State& state)
{
    parse_all(state, uint32_text, [](const char* s, char** e) { return std::strtoul(s, e, 10); });
}
void strtof_f(benchmark::State& state)
{
    parse_all(state, real_text, [](const char* s, char** e) { return std::strtof(s, e); });
}

// Parses `text` once, outside any timing, so the writing benchmarks format the very numbers the
// reading ones parse.
template <class T> std::vector<T> values_of(const std::string& text, T (*parse)(const char*, char**))
{
    std::vector<T> values;
    const char* next = text.c_str();
    for (std::size_t i = 0; i < numbers_per_text; ++i) {
        char* end = nullptr;
        values.push_back(parse(next, &end));
        next = end;
    }
    return values;
}

// These are defined after the texts in this translation unit, so they are initialized after them
// and values_of reads finished texts.
const std::vector<std::int16_t> int16_values = values_of<std::int16_t>(
    int16_text, [](const char* s, char** e) { return static_cast<std::int16_t>(std::strtol(s, e, 10)); });
const std::vector<std::uint32_t> uint32_values = values_of<std::uint32_t>(
    uint32_text, [](const char* s, char** e) { return static_cast<std::uint32_t>(std::strtoul(s, e, 10)); });
const std::vector<float> real_values =
    values_of<float>(real_text, [](const char* s, char** e) { return std::strtof(s, e); });

// Writes every value through printf into standard output, which main points
// at /dev/null.
template <class T, class Format>
void write_all(benchmark::State& state, const std::vector<T>& values, const Format& fmt)
{
    for (auto _ : state) {
        // Standard output is /dev/null by then, so these writes cost the formatting and the
        // console's output path but no terminal.
        for (const T value : values) console::printf(fmt, value);
    }
    // This comes after the timed loop has ended, so pushing out whatever is still pending is not
    // counted in the time.
    flush_output();
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}

void write_d(benchmark::State& state) { write_all(state, int16_values, console::print_format<std::int16_t>("%d\n")); }
void write_lu(benchmark::State& state)
{
    write_all(state, uint32_values, console::print_format<std::uint32_t>("%lu\n"));
}
void write_f(benchmark::State& state) { write_all(state, real_values, console::print_format<float>("%f\n")); }

// Writes every value with snprintf into a buffer.
template <class T> void snprintf_all(benchmark::State& state, const std::vector<T>& values, const char* format)
{
    // 64 chars hold any line here: the longest "%.6f" of these values, "-100000.000000" and a
    // newline, is far shorter.
    char text[64];
    for (auto _ : state) {
        for (const T value : values) {
            benchmark::DoNotOptimize(std::snprintf(text, sizeof text, format, value));
            // ClobberMemory makes the compiler assume the buffer is read, so the formatting into
            // it is not dropped.
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}

// "%hd" matches the int16_t, which reaches snprintf promoted to int.
void snprintf_d(benchmark::State& state) { snprintf_all(state, int16_values, "%hd\n"); }
void snprintf_lu(benchmark::State& state) { snprintf_all(state, uint32_values, "%u\n"); }
void snprintf_f(benchmark::State& state)
{
    // The copy to double is made before snprintf_all is called, so its cost stays outside the
    // timing.
    std::vector<double> widened(real_values.begin(), real_values.end());
    snprintf_all(state, widened, "%.6f\n");
}

// The six-decimal formatter alone, without the output buffer.
void fixed6_f(benchmark::State& state)
{
    char text[fixed6_capacity];
    for (auto _ : state) {
        for (const float value : real_values) {
            benchmark::DoNotOptimize(format_fixed6(value, text));
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(real_values.size()));
}

// Each console benchmark is registered next to its C library rival, so the report lists them side
// by side.
BENCHMARK(read_d);
BENCHMARK(strtol_d);
BENCHMARK(read_lu);
BENCHMARK(strtoul_lu);
BENCHMARK(read_f);
BENCHMARK(strtof_f);
BENCHMARK(write_d);
BENCHMARK(snprintf_d);
BENCHMARK(write_lu);
BENCHMARK(snprintf_lu);
BENCHMARK(write_f);
BENCHMARK(fixed6_f);
BENCHMARK(snprintf_f);

}  // namespace

// The report goes to the standard output the benchmark was started with;
// what the console writes goes to /dev/null.
int main(int argc, char** argv)
{
    // The copy keeps the original standard output open for the report after dup2 points descriptor
    // 1 at /dev/null.
    const int report = dup(STDOUT_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    // If any of the three calls fails, the program ends before a benchmark runs and gives the
    // system's reason on standard error.
    if (report < 0 || null < 0 || dup2(null, STDOUT_FILENO) < 0) {
        std::perror("cannot point standard output at /dev/null");
        return 1;
    }
    // Appending, so that a report redirected to a file keeps what came before.
    std::ofstream out("/dev/fd/" + std::to_string(report), std::ios::app);
    benchmark::Initialize(&argc, argv);
    // OO_None turns off colours and the other output options, so a report written to a file holds
    // no terminal escapes.
    benchmark::ConsoleReporter reporter(benchmark::ConsoleReporter::OO_None);
    reporter.SetOutputStream(&out);
    // Errors go to the same stream, so they appear in the report alongside the results.
    reporter.SetErrorStream(&out);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}
