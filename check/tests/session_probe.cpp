// Talks to a program through os::start as the checker does, following a
// script read from standard input, and prints what happened, one line each,
// for the Windows tests under Wine (windows_session_test.cpp):
//
//   session_probe [--console] [--output BYTES] [--memory MIB] [--timeout MS] [--sessions N] [--stagger MS]
//                 program [arguments...]
//
// With --sessions, N sessions follow the script at once, each on a thread,
// and each one's lines follow a line "session"; with --stagger, the k-th
// waits k times MS before each line it sends, so that they end one by one.
// Script lines: "send TEXT", "read", "end" (end the input), "key" (press a
// key), "finish". Printed lines:
//   tells 0|1
//   turn waiting|ended|timed_out|full busy=0|1 ms=N text="..."
//   key 0|1
//   ending crashed=0|1 code=0x... out_of_memory=0|1 left_running=0|1 errors="..."
#include <check/src/os.hpp>

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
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
    std::cerr << "usage: session_probe [--console] [--output BYTES] [--memory MIB] [--timeout MS] [--sessions N] "
                 "[--stagger MS] "
                 "program [arguments...]\n";
    return 2;
}

// One session through the script; returns what it printed.
struct run {
    std::vector<std::string> command;
    check::os::session_options options;
    std::chrono::milliseconds timeout{2000};
    std::vector<std::string> script;
    std::chrono::milliseconds delay{0};  // before each line sent
    std::string printed;
};

void play(run& session)
{
    std::ostringstream out;
    check::start_error error;
    std::unique_ptr<check::session> program = check::os::start(session.command, session.options, error);
    if (!program) {
        session.printed = "error " + std::to_string(static_cast<int>(error.kind)) + " " + error.what + "\n";
        return;
    }
    out << "tells " << check::os::tells_waiting() << '\n';
    for (const std::string& line : session.script) {
        if (line.starts_with("send ")) {
            Sleep(static_cast<DWORD>(session.delay.count()));
            program->send(line.substr(5));
        } else if (line == "read") {
            const auto started = clock::now();
            const check::turn turn = program->read(started + session.timeout);
            const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(clock::now() - started);
            out << "turn " << end_name(turn.end) << " busy=" << turn.busy << " ms=" << took.count() << " text=\""
                << escaped(turn.text) << "\"\n";
        } else if (line == "end") {
            program->end_input();
        } else if (line == "key") {
            out << "key " << program->press_key() << '\n';
        } else if (line == "finish") {
            const check::ending ending = program->finish(clock::now() + session.timeout);
            char code[16];
            std::snprintf(code, sizeof code, "0x%08X", ending.code);
            out << "ending crashed=" << ending.crashed << " code=" << code << " out_of_memory=" << ending.out_of_memory
                << " left_running=" << ending.left_running << " errors=\"" << escaped(ending.errors) << "\"\n";
        }
    }
    session.printed = out.str();
}

DWORD WINAPI play_in_thread(void* session)
{
    play(*static_cast<run*>(session));
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> words = check::os::arguments(argc, argv);
    run first;
    std::size_t sessions = 1;
    std::chrono::milliseconds stagger{0};
    std::size_t next = 0;
    for (; next < words.size() && words[next].starts_with("--"); ++next) {
        if (words[next] == "--console") {
            first.options.console = true;
        } else if (next + 1 == words.size()) {
            return usage();
        } else if (words[next] == "--output") {
            first.options.output_limit = std::stoul(words[++next]);
        } else if (words[next] == "--memory") {
            first.options.memory_limit = std::stoul(words[++next]) << 20;
        } else if (words[next] == "--timeout") {
            first.timeout = std::chrono::milliseconds(std::stol(words[++next]));
        } else if (words[next] == "--sessions") {
            sessions = std::stoul(words[++next]);
        } else if (words[next] == "--stagger") {
            stagger = std::chrono::milliseconds(std::stol(words[++next]));
        } else {
            return usage();
        }
    }
    if (next == words.size() || sessions == 0) return usage();
    first.command.assign(words.begin() + static_cast<std::ptrdiff_t>(next), words.end());
    for (std::string line; std::getline(std::cin, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        first.script.push_back(line);
    }

    // Several sessions at once, each on a thread of its own, as the checker
    // runs a class's programs.
    std::vector<run> runs(sessions, first);
    for (std::size_t i = 0; i < sessions; ++i) runs[i].delay = stagger * static_cast<long>(i);
    std::vector<HANDLE> threads;
    for (run& each : runs) threads.push_back(CreateThread(nullptr, 0, play_in_thread, &each, 0, nullptr));
    for (HANDLE thread : threads) {
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
    }
    for (const run& each : runs) std::cout << (sessions > 1 ? "session\n" : "") << each.printed;
    return 0;
}
