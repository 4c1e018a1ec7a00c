// Talks to a program through os::start as the checker does, following a
// script read from standard input, and prints what happened, one line each,
// for the Windows tests under Wine (windows_session_test.cpp):
//
//   session_probe [--console] [--memory MIB] [--timeout MS] program [arguments...]
//
// Script lines: "send TEXT", "read", "end" (end the input), "key" (press a
// key), "finish". Printed lines:
//   tells 0|1
//   turn waiting|ended|timed_out|full busy=0|1 ms=N text="..."
//   key 0|1
//   ending crashed=0|1 code=0x... out_of_memory=0|1 left_running=0|1 errors="..."
#include <check/src/os.hpp>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

namespace {

using check::clock;

const char* end_name(check::turn_end end)
{
    switch (end) {
    case check::turn_end::waiting: return "waiting";
    case check::turn_end::ended: return "ended";
    case check::turn_end::timed_out: return "timed_out";
    case check::turn_end::full: return "full";
    }
    return "?";
}

// The bytes with line breaks as \n, CR as \r, and every other byte outside
// printable ASCII as \xHH.
std::string escaped(const std::string& bytes)
{
    std::string out;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\\' || c == '"') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte > 0x7E) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", byte);
            out += hex;
        } else {
            out += c;
        }
    }
    return out;
}

int usage()
{
    std::cerr << "usage: session_probe [--console] [--memory MIB] [--timeout MS] program [arguments...]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> words = check::os::arguments(argc, argv);
    check::os::session_options options;
    auto timeout = std::chrono::milliseconds(2000);
    std::size_t next = 0;
    for (; next < words.size() && words[next].starts_with("--"); ++next) {
        if (words[next] == "--console") {
            options.console = true;
        } else if (next + 1 == words.size()) {
            return usage();
        } else if (words[next] == "--memory") {
            options.memory_limit = std::stoul(words[++next]) << 20;
        } else if (words[next] == "--timeout") {
            timeout = std::chrono::milliseconds(std::stol(words[++next]));
        } else {
            return usage();
        }
    }
    if (next == words.size()) return usage();
    const std::vector<std::string> command(words.begin() + static_cast<std::ptrdiff_t>(next), words.end());

    std::string error;
    std::unique_ptr<check::session> program = check::os::start(command, options, error);
    if (!program) {
        std::cout << "error " << error << std::endl;
        return 1;
    }
    std::cout << "tells " << check::os::tells_waiting() << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.starts_with("send ")) {
            program->send(line.substr(5));
        } else if (line == "read") {
            const auto started = clock::now();
            const check::turn turn = program->read(started + timeout);
            const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(clock::now() - started);
            std::cout << "turn " << end_name(turn.end) << " busy=" << turn.busy << " ms=" << took.count() << " text=\""
                      << escaped(turn.text) << '"' << std::endl;
        } else if (line == "end") {
            program->end_input();
        } else if (line == "key") {
            std::cout << "key " << program->press_key() << std::endl;
        } else if (line == "finish") {
            const check::ending ending = program->finish(clock::now() + timeout);
            char code[16];
            std::snprintf(code, sizeof code, "0x%08X", ending.code);
            std::cout << "ending crashed=" << ending.crashed << " code=" << code
                      << " out_of_memory=" << ending.out_of_memory << " left_running=" << ending.left_running
                      << " errors=\"" << escaped(ending.errors) << '"' << std::endl;
        }
    }
    return 0;
}
