// Running a program on pipes: the input is written as the program takes it,
// while its output is read, so neither side can block the other.
#include "process.hpp"

#include "run_report.hpp"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace testing_support {

run_result run_program(const std::string& path, const std::string& input, std::chrono::milliseconds timeout,
                       std::size_t output_limit)
{
    std::size_t given = 0;
    const input_stream from_string = [&](char* buffer, std::size_t size) {
        const std::size_t part = std::min(size, input.size() - given);
        std::memcpy(buffer, input.data() + given, part);
        given += part;
        return part;
    };
    return run_streaming(path, from_string, {.timeout = timeout, .output_limit = output_limit});
}

namespace {

// Reads what is ready on *fd into `kept` (up to `limit` bytes) and returns
// how many bytes came; closes *fd and sets it to -1 at the end of the stream.
std::size_t drain(int* fd, std::string& kept, std::size_t limit)
{
    char chunk[65536];
    const ssize_t got = read(*fd, chunk, sizeof chunk);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) return 0;
    if (got <= 0) {
        close(*fd);
        *fd = -1;
        return 0;
    }
    const std::size_t room = limit - std::min(limit, kept.size());
    kept.append(chunk, std::min(room, static_cast<std::size_t>(got)));
    return static_cast<std::size_t>(got);
}

void close_if_open(int* fd)
{
    if (*fd >= 0) close(*fd);
    *fd = -1;
}

// Returns the command that runs the program built at `path`. Where the tests
// run against another edition or copy, QUADERNO_EDITION is
// "launcher|dir|suffix": the launcher (wine, a WebAssembly host) runs the
// file for <name>, dir/<name>suffix, which runs by itself when the launcher
// is empty (an installed copy).
std::vector<std::string> command_for(const std::string& path)
{
    const char* edition = std::getenv("QUADERNO_EDITION");
    if (edition == nullptr || *edition == '\0') return {path};
    const std::string fields = edition;
    const std::size_t first = fields.find('|');
    const std::size_t second = fields.find('|', first + 1);
    const std::string name = path.substr(path.rfind('/') + 1);
    const std::string file = fields.substr(first + 1, second - first - 1) + "/" + name + fields.substr(second + 1);
    if (first == 0) return {file};
    return {fields.substr(0, first), file};
}

// How a run went, for a failure's message: the command, how it ended and
// after how long, and what it wrote to standard error.
std::string described(const std::vector<std::string>& command, const run_result& result,
                      std::chrono::steady_clock::duration took)
{
    std::string text;
    for (const std::string& word : command) text += (text.empty() ? "" : " ") + word;
    text += ": ";
    if (result.timed_out)
        text += "still running when its time ran out, and killed";
    else if (result.signal != 0)
        text += "ended by signal " + std::to_string(result.signal) + " (" + strsignal(result.signal) + ")";
    else
        text += "exit status " + std::to_string(result.exit_status);
    text += " after " + std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()) +
            " ms; standard error: " + shown_errors(result.errors);
    return text;
}

}  // namespace

run_result run_streaming(const std::string& path, const input_stream& input, const run_options& options)
{
    run_result result;
    int to_child[2];
    int from_child[2];
    int errors_from_child[2];
    if (pipe2(to_child, O_CLOEXEC) != 0 || pipe2(from_child, O_CLOEXEC) != 0 ||
        pipe2(errors_from_child, O_CLOEXEC) != 0) {
        report_run(std::string("cannot open pipes: ") + std::strerror(errno));
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (options.no_input)
        posix_spawn_file_actions_addclose(&actions, 0);
    else
        posix_spawn_file_actions_adddup2(&actions, to_child[0], 0);
    if (options.output_file)
        posix_spawn_file_actions_addopen(&actions, 1, options.output_file->c_str(), O_WRONLY, 0);
    else
        posix_spawn_file_actions_adddup2(&actions, from_child[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errors_from_child[1], 2);
    // The program starts with SIGPIPE as a shell would give it, not ignored
    // as it is here.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t default_signals;
    sigemptyset(&default_signals);
    sigaddset(&default_signals, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &default_signals);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    std::vector<std::string> command = command_for(path);
    command.insert(command.end(), options.arguments.begin(), options.arguments.end());
    std::vector<char*> argv;
    for (std::string& word : command) argv.push_back(word.data());
    argv.push_back(nullptr);
    const auto started = std::chrono::steady_clock::now();
    const int spawned = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(to_child[0]);
    close(from_child[1]);
    close(errors_from_child[1]);
    int input_fd = to_child[1];
    int output_fd = from_child[0];
    int errors_fd = errors_from_child[0];
    if (spawned != 0) {
        report_run(command[0] + ": cannot start: " + std::strerror(spawned));
        close_if_open(&input_fd);
        close_if_open(&output_fd);
        close_if_open(&errors_fd);
        return result;
    }
    // A program that stops reading must not stop the test with SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    fcntl(input_fd, F_SETFL, O_NONBLOCK);
    if (options.no_input) close_if_open(&input_fd);
    if (options.close_output_after == 0u || options.output_file) close_if_open(&output_fd);
    bool input_held = output_fd >= 0 && options.close_output_after.has_value();

    // Input goes out from `piece` as the program takes it, while its output
    // and errors are read, so neither side can block the other.
    const auto deadline = std::chrono::steady_clock::now() + options.timeout;
    char piece[65536];
    std::size_t piece_begin = 0;
    std::size_t piece_end = 0;
    while (output_fd >= 0 || errors_fd >= 0) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            result.timed_out = true;
            break;
        }
        pollfd fds[3] = {{output_fd, POLLIN, 0}, {errors_fd, POLLIN, 0}, {input_held ? -1 : input_fd, POLLOUT, 0}};
        if (poll(fds, 3, static_cast<int>(left.count())) < 0 && errno != EINTR) break;
        if ((fds[2].revents & (POLLOUT | POLLERR | POLLHUP)) != 0) {
            if (piece_begin == piece_end) {
                piece_begin = 0;
                piece_end = input(piece, sizeof piece);
            }
            const ssize_t sent = piece_end == 0 ? -1 : write(input_fd, piece + piece_begin, piece_end - piece_begin);
            if (sent > 0) piece_begin += static_cast<std::size_t>(sent);
            // The input has ended, or the program has closed its end.
            if (piece_end == 0 || (sent < 0 && errno != EAGAIN && errno != EINTR)) close_if_open(&input_fd);
        }
        if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
            result.output_size += drain(&output_fd, result.output, options.output_limit);
            if (options.close_output_after && result.output_size >= *options.close_output_after) {
                close_if_open(&output_fd);
                input_held = false;
            }
        }
        if ((fds[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0)
            drain(&errors_fd, result.errors, options.output_limit);
    }
    close_if_open(&input_fd);
    close_if_open(&output_fd);
    close_if_open(&errors_fd);

    // Both streams have ended; the program may still be on its way out.
    if (result.timed_out) kill(pid, SIGKILL);
    int status = 0;
    rusage usage{};
    for (;;) {
        const pid_t ended = wait4(pid, &status, result.timed_out ? 0 : WNOHANG, &usage);
        if (ended == pid || (ended < 0 && errno != EINTR)) break;
        if (ended == 0 && std::chrono::steady_clock::now() >= deadline) {
            result.timed_out = true;
            kill(pid, SIGKILL);
        } else if (ended == 0) {
            poll(nullptr, 0, 5);
        }
    }
    if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    result.peak_memory_kib = usage.ru_maxrss;
    report_run(described(command, result, std::chrono::steady_clock::now() - started));
    return result;
}

bool wine_started_nothing(const std::string& path, const run_result& run)
{
    const bool wine = command_for(path).front().find("wine") != std::string::npos;
    if (wine && run.exit_status == 1 && run.output.empty() && run.errors.empty()) {
        std::printf("[ wine     ] the run ended with status 1 and wrote nothing: run again\n");
        return true;
    }
    return false;
}

std::string escaped(const std::string& bytes)
{
    std::string text;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\n') {
            text += "\\n";
        } else if (c == '\\') {
            text += "\\\\";
        } else if (byte < 32 || byte >= 127) {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", byte);
            text += hex;
        } else {
            text += c;
        }
    }
    return text;
}

}  // namespace testing_support
