// The session with a program on POSIX systems, over its pipes or terminal
// (pipes.cpp) and what /proc tells of it (watch.cpp):
//   read, write (non-blocking)                 talk to it with a time limit
//   waitid (WNOWAIT), kill(-group), wait4      end it with all it started
//
// A session never blocks the checker: its descriptors are non-blocking, what
// the input pipe cannot take yet is kept and written as the program reads,
// and standard error is drained at every step. Sessions share no mutable
// state; the process-wide settings (SIGPIPE ignored, the checker a child
// subreaper on Linux) are made once, when the first program starts
// (start.cpp).
#include "internal.hpp"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace check::os::detail {

namespace {

using namespace std::chrono_literals;

// How long a turn waits between two looks at the program: short at first,
// so that a turn costs about a millisecond, then longer.
constexpr clock::duration first_step = 500us;
constexpr clock::duration last_step = 10ms;
// Where the system cannot tell that a program waits: silence this long since
// the turn began or the program last wrote (a C program's output to a pipe
// waits in its buffer, so that nothing may be heard before it reads).
constexpr clock::duration silence = 200ms;
// A terminal passes the program's text to its other side asynchronously:
// once the program waits, the text is taken until it is this long quiet.
constexpr clock::duration terminal_settle = 3ms;
constexpr clock::duration terminal_settle_most = 50ms;

class posix_session final : public session {
public:
    posix_session(pid_t pid, int input, int output, int errors, bool terminal, const session_options& options,
                  std::string input_link, std::size_t baseline_kib)
        : pid_(pid),
          input_(input),
          output_(output),
          errors_(errors),
          terminal_(terminal),
          options_(options),
          input_link_(std::move(input_link)),
          baseline_kib_(baseline_kib)
    {
#if defined(__linux__)
        watching_ = tells_waiting();
#endif
    }

    posix_session(const posix_session&) = delete;
    posix_session& operator=(const posix_session&) = delete;

    ~posix_session() override
    {
        if (!finished_) finish(clock::now());
        close_fd(input_);
        close_fd(output_);
        close_fd(errors_);
    }

    void send(std::string_view line) override
    {
        type(line);
        type("\n");
    }

    void type(std::string_view keys) override
    {
        if (input_ < 0 || closing_) return;
        pending_.append(keys);
        flush_input();
    }

    turn read(clock::time_point until) override
    {
        turn t;
        if (finished_ || (output_ < 0 && exited())) {
            t.end = written_ >= options_.output_limit ? turn_end::full : turn_end::ended;
            return t;
        }
        const auto start = clock::now();
        const long long ticks_at_start = watching_ ? look_at(pid_, input_link_).ticks : 0;
        auto step = first_step;
        auto heard_at = start;
        for (;;) {
            flush_input();
            drain_errors();
            if (take_output(t.text) > 0) {
                heard_at = clock::now();
                step = first_step;
            }
            if (written_ >= options_.output_limit) {
                t.end = turn_end::full;
                return t;
            }
            if (exited()) {
                take_last_output(t.text);
                t.end = written_ >= options_.output_limit ? turn_end::full : turn_end::ended;
                return t;
            }
            const auto now = clock::now();
            if (now >= until) {
                t.end = turn_end::timed_out;
                if (watching_) {
                    const tree last = look_at(pid_, input_link_);
                    const double used =
                        static_cast<double>(last.ticks - ticks_at_start) / static_cast<double>(sysconf(_SC_CLK_TCK));
                    // Busy: it used at least a tenth of the turn's time.
                    t.busy = used > 0 && used * 10 >= std::chrono::duration<double>(now - start).count();
                }
                return t;
            }
            if (watching_) {
                sample_memory();
                const tree now_seen = look_at(pid_, input_link_);
                if (!now_seen.known) {
                    watching_ = false;  // from now on, by silence
                } else if (now_seen.too_many) {
                    // A program that forks without end, where no process
                    // limit applies (root): its group is stopped, so that it
                    // cannot take every process number of the system, and the
                    // turn ends as a computation that would not end.
                    kill(-pid_, SIGSTOP);
                    stopped_ = true;
                    t.end = turn_end::timed_out;
                    t.busy = true;
                    return t;
                } else if (now_seen.asleep && now_seen.reads_input && input_is_empty()) {
                    settle(t.text);
                    t.end = written_ >= options_.output_limit ? turn_end::full : turn_end::waiting;
                    return t;
                }
            } else if (now - heard_at >= silence) {
                t.end = turn_end::waiting;
                return t;
            }
            auto wait = std::min(step, until - now);
            if (!watching_) wait = std::min(wait, heard_at + silence - now);
            wait_for(output_, errors_, input_, !pending_.empty(), wait);
            step = std::min(last_step, step * 3 / 2);
        }
    }

    void end_input() override
    {
        closing_ = true;
        flush_input();
    }

    bool press_key() override { return false; }

    ending finish(clock::time_point until) override
    {
        if (finished_) return ending_;
        // It ends by itself, its output and errors drained meanwhile so that
        // it never blocks on them (what it writes now is not kept).
        auto step = first_step;
        for (;;) {
            flush_input();
            drain_errors();
            discard_output();
            if (exited()) break;
            sample_memory();
            const auto now = clock::now();
            if (now >= until) break;
            wait_for(output_, errors_, input_, !pending_.empty(), std::min(step, until - now));
            step = std::min(last_step, step * 3 / 2);
        }
        const bool by_itself = exited();
        if (by_itself) {
            // What it started may still hold its output or its errors: a few
            // milliseconds for those that are ending too, even past `until`.
            const auto grace = clock::now() + 10ms;
            for (;;) {
                drain_errors();
                discard_output();
                if (output_ < 0 && errors_ < 0) break;
                const auto now = clock::now();
                if (now >= grace) {
                    ending_.left_running = true;
                    break;
                }
                wait_for(output_, errors_, -1, false, std::min<clock::duration>(1ms, grace - now));
            }
        } else {
            sample_memory();
        }
        const int status = end_group();
        // What reached standard error before the end.
        const auto last = clock::now() + 50ms;
        while (errors_ >= 0 && clock::now() < last) {
            drain_errors();
            if (errors_ >= 0) wait_for(-1, errors_, -1, false, 1ms);
        }
        close_fd(input_);
        close_fd(output_);
        close_fd(errors_);
        if (WIFSIGNALED(status)) {
            const int signal = WTERMSIG(status);
            // Ended by the checker: no crash of its own.
            ending_.crashed = !(signal == SIGKILL && !by_itself);
            ending_.code = static_cast<unsigned>(signal);
        } else if (WIFEXITED(status)) {
            ending_.code = static_cast<unsigned>(WEXITSTATUS(status));
        }
        const std::size_t limit_kib = options_.memory_limit / 1024;
        // The peak that wait4 gives counts the checker's copy before exec:
        // it tells only when the checker itself stays below the mark.
        const std::size_t mark = limit_kib / 10 * 9;
        if (limit_kib > 0)
            ending_.out_of_memory = peak_vm_kib_ >= mark || (baseline_kib_ < mark && peak_rss_kib_ >= mark);
        ending_.memory_limit = options_.memory_limit;
        ending_.errors = std::move(errors_text_);
        finished_ = true;
        return ending_;
    }

private:
    // Writes what is pending, as much as the pipe takes; closes the input
    // once all is written after end_input().
    void flush_input()
    {
        while (input_ >= 0 && pending_from_ < pending_.size()) {
            const ssize_t n = write(input_, pending_.data() + pending_from_, pending_.size() - pending_from_);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
            if (n <= 0) {  // it closed its input (EPIPE): nobody reads any more
                pending_from_ = pending_.size();
                close_fd(input_);
                break;
            }
            pending_from_ += static_cast<std::size_t>(n);
        }
        // What was written is dropped once it is most of what is kept.
        if (pending_from_ == pending_.size()) {
            pending_.clear();
            pending_from_ = 0;
        } else if (pending_from_ > 65536 && pending_from_ * 2 > pending_.size()) {
            pending_.erase(0, pending_from_);
            pending_from_ = 0;
        }
        if (closing_ && pending_.empty() && input_ >= 0) {
            const std::lock_guard lock(starting());
            close_fd(input_);
        }
    }

    // Whether everything sent has been read: nothing kept, nothing in the pipe.
    bool input_is_empty() const
    {
        if (!pending_.empty()) return false;
        if (input_ < 0) return true;
        int unread = 0;
        return ioctl(input_, FIONREAD, &unread) == 0 && unread == 0;
    }

    // Reads what the output holds now into `text`, up to the output limit;
    // returns how much. The output is closed at its end (a terminal reports
    // the end of its last writer as EIO).
    std::size_t take_output(std::string& text)
    {
        std::size_t taken = 0;
        char buffer[65536];
        while (output_ >= 0 && written_ < options_.output_limit) {
            const std::size_t room = std::min(sizeof buffer, options_.output_limit - written_);
            const ssize_t n = ::read(output_, buffer, room);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
            if (n <= 0) {
                close_fd(output_);
                break;
            }
            text.append(buffer, static_cast<std::size_t>(n));
            written_ += static_cast<std::size_t>(n);
            taken += static_cast<std::size_t>(n);
        }
        return taken;
    }

    // Reads what the output holds now and drops it, whatever the limit.
    void discard_output()
    {
        char buffer[65536];
        while (output_ >= 0) {
            const ssize_t n = ::read(output_, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
            if (n <= 0) close_fd(output_);
        }
    }

    // Once the program has ended: all its output when nothing else holds it;
    // what is there when something it started does (not waited for).
    void take_last_output(std::string& text)
    {
        take_output(text);
        if (!terminal_) return;  // a pipe has all its writer wrote
        settle(text);
    }

    // A terminal's text reaches this side a little after the program wrote
    // it: taken until it has been quiet for a moment.
    void settle(std::string& text)
    {
        take_output(text);
        if (!terminal_) return;
        const auto most = clock::now() + terminal_settle_most;
        auto quiet_from = clock::now();
        while (output_ >= 0 && written_ < options_.output_limit) {
            const auto now = clock::now();
            if (now - quiet_from >= terminal_settle || now >= most) break;
            wait_for(output_, -1, -1, false, terminal_settle - (now - quiet_from));
            if (take_output(text) > 0) quiet_from = clock::now();
        }
    }

    // Reads what standard error holds, keeping its start.
    void drain_errors()
    {
        char buffer[65536];
        while (errors_ >= 0) {
            const ssize_t n = ::read(errors_, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
            if (n <= 0) {
                close_fd(errors_);
                return;
            }
            const std::size_t keep =
                std::min(static_cast<std::size_t>(n),
                         options_.errors_limit - std::min(options_.errors_limit, errors_text_.size()));
            errors_text_.append(buffer, keep);
        }
    }

    // Whether the program has ended, leaving it unreaped, so that its process
    // number and its group's stay its own until finish() has ended the group.
    bool exited()
    {
        if (exited_) return true;
        siginfo_t info{};
        if (waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid == pid_)
            exited_ = true;
        return exited_;
    }

    void sample_memory()
    {
#if defined(__linux__)
        if (exited_) return;
        std::size_t peak = status_kib(pid_, "VmPeak:");
        if (peak == 0) peak = status_kib(pid_, "VmSize:");
        peak_vm_kib_ = std::max(peak_vm_kib_, peak);
#endif
    }

    // Ends the group and reaps the program; returns its status. Until the
    // program is reaped its number names its group, so the group's signals
    // reach nobody else's processes; orphans of the group that became the
    // checker's own children (Linux, as subreaper) are reaped before it.
    int end_group()
    {
        kill(-pid_, SIGKILL);
        kill(pid_, SIGKILL);  // even if it left its group
        if (stopped_) kill(-pid_, SIGCONT);
#if defined(__linux__)
        // Once the program has ended, its children are the checker's: every
        // member left is then a child of the checker or a descendant of one.
        const auto most = clock::now() + 2s;
        while (!exited() && clock::now() < most) std::this_thread::sleep_for(100us);
        for (;;) {
            bool others = false;
            for (const pid_t child : own_children()) {
                if (child == pid_ || getpgid(child) != pid_) continue;
                others = true;
                waitpid(child, nullptr, WNOHANG);
            }
            if (!others || clock::now() >= most) break;
            kill(-pid_, SIGKILL);
            std::this_thread::sleep_for(200us);
        }
#endif
        int status = 0;
        rusage usage{};
        while (wait4(pid_, &status, 0, &usage) < 0 && errno == EINTR) {}
#if defined(__APPLE__)
        peak_rss_kib_ = static_cast<std::size_t>(usage.ru_maxrss) / 1024;
#else
        peak_rss_kib_ = static_cast<std::size_t>(usage.ru_maxrss);
#endif
        return status;
    }

    pid_t pid_;
    int input_;   // writing end of the program's standard input (non-blocking)
    int output_;  // reading end of its standard output: pipe or terminal
    int errors_;  // reading end of its standard error
    bool terminal_;
    session_options options_;
    std::string input_link_;  // "pipe:[INODE]", the input as /proc names it
    std::size_t baseline_kib_;

    std::string pending_;  // sent, not yet taken by the pipe from pending_from_ on
    std::size_t pending_from_ = 0;
    bool closing_ = false;     // end_input() called
    std::size_t written_ = 0;  // output taken so far, over all turns
    std::string errors_text_;
    bool watching_ = false;  // /proc tells when it waits
    bool exited_ = false;
    bool stopped_ = false;  // stopped for having too many processes
    bool finished_ = false;
    std::size_t peak_vm_kib_ = 0;
    std::size_t peak_rss_kib_ = 0;
    ending ending_;
};

}  // namespace

std::unique_ptr<session> make_session(pid_t pid, int input, int output, int errors, bool terminal,
                                      const session_options& options, std::string input_link, std::size_t baseline_kib)
{
    return std::make_unique<posix_session>(pid, input, output, errors, terminal, options, std::move(input_link),
                                           baseline_kib);
}

}  // namespace check::os::detail
