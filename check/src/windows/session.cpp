// The session with a program on Windows, in its job (start.cpp), over its
// pipes (pipes.cpp) or a pseudo-console (console.cpp), watched through its
// input pipe's quota and its job (watch.cpp):
//   SetNamedPipeHandleState                our end of its input never blocks (PIPE_NOWAIT)
//   WriteFile                              talk to it
//   WaitForSingleObject, TerminateJobObject, GetExitCodeProcess
//                                          end it with everything it started, and tell whether its
//                                          job refused it memory (watch.cpp)
#include "internal.hpp"

#include <algorithm>
#include <cstdint>

namespace check::os::detail {

namespace {

using namespace std::chrono_literals;

// How long a program that the system cannot see waiting may stay silent
// before it is taken as waiting for input (while it has an input to wait
// for).
constexpr auto quiet_wait = 200ms;
// The same before it has written anything or been typed to: its start,
// loading its libraries (under Wine, a second system's process), is a
// silence longer than any answer.
constexpr auto start_quiet_wait = 1s;
// How long a pseudo-console's output may pause, once the program has ended,
// before all it drew is taken as shown.
constexpr auto console_settle = 50ms;
// How long the output may stay open after the program has ended before
// what it started is taken as holding it.
constexpr auto output_release = 100ms;

class windows_session final : public session {
public:
    windows_session(const session_options& options, bool tells) : options_(options), tells_(tells) {}

    ~windows_session() override
    {
        if (!finished_) finish(clock::now());
    }

    bool start(const std::vector<std::string>& command, start_error& error)
    {
        const auto fail = [&] {
            error = why_not_started(GetLastError());
            return false;
        };
        job_ = make_job(options_.memory_limit);
        if (!job_ || !make_pipe(on_.input, true) || !make_pipe(on_.output, false) || !make_pipe(on_.errors, false))
            return fail();
        limits_ = limits_port(job_.get());
        if (options_.console && pseudo_console().create != nullptr &&
            pseudo_console().create(console_size, on_.input.theirs.get(), on_.output.theirs.get(), 0, &on_.console) < 0)
            on_.console = nullptr;
        // Our end of the input never blocks: a program that stops reading
        // cannot hold the checker.
        DWORD mode = PIPE_NOWAIT;
        SetNamedPipeHandleState(on_.input.ours.get(), &mode, nullptr, nullptr);
        // A console's input is read by the console, whatever the program does.
        tells_ = tells_ && on_.console == nullptr;
        PROCESS_INFORMATION started{};
        if (!start_process(command, job_.get(), on_, started)) return fail();
        process_ = handle(started.hProcess);
        // The program and the pseudo-console hold their own copies now.
        on_.input.theirs.reset();
        on_.output.theirs.reset();
        on_.errors.theirs.reset();
        return true;
    }

    // Enter on a console is CR, which its line editing hands the program as
    // a line break; an LF would be a second key.
    void send(std::string_view line) override
    {
        const std::string typed = std::string(line) + (on_.console != nullptr ? "\r" : "\n");
        write_input(typed);
        // The console shows what is typed; the program did not write it.
        if (on_.console != nullptr) echo_ += std::string(line) + "\n";
    }

    void type(std::string_view keys) override { write_input(keys); }

    bool takes_keys() const override { return on_.console != nullptr; }

    turn read(clock::time_point until) override
    {
        turn result;
        const auto ends = [&result](turn_end end) {
            result.end = end;
            return result;
        };
        const auto started = clock::now();
        const unsigned long long processor_at_start = processor_time(job_.get(), process_.get());
        auto heard = clock::time_point::min();
        last_activity_ = std::max(last_activity_, started);
        for (;;) {
            drain_errors();
            if (pump_output(result.text)) heard = last_activity_ = clock::now();
            if (written_ >= options_.output_limit) return ends(turn_end::full);
            const auto now = clock::now();
            if (ended()) {
                if (shown_all(now)) {
                    pump_output(result.text);
                    return ends(turn_end::ended);
                }
            } else if (waits(now, heard)) {
                // What it wrote before it began to read is in the pipe by now.
                pump_output(result.text);
                return ends(turn_end::waiting);
            }
            if (now >= until) {
                const auto wall = static_cast<unsigned long long>((now - started) / 100ns);
                result.busy = (processor_time(job_.get(), process_.get()) - processor_at_start) * 2 >= wall;
                return ends(turn_end::timed_out);
            }
            idle();
        }
    }

    void end_input() override
    {
        if (on_.console != nullptr) {
            write_input("\x1a\r");
            echo_ += "^Z\n";
            return;
        }
        on_.input.ours.reset();
        tells_ = false;
    }

    // On a pseudo-console, Enter typed; otherwise Enter put into the
    // program's hidden console, where getch() and the pause command read it.
    bool press_key() override
    {
        if (on_.console == nullptr) return press_enter_in_console_of(GetProcessId(process_.get()));
        write_input("\r");
        return true;
    }

    ending finish(clock::time_point until) override
    {
        ending result;
        if (finished_) return result;
        finished_ = true;
        while (!ended() && clock::now() < until) {
            drain_errors();
            discard_output();
            Sleep(1);
        }
        if (ended()) result.left_running = left_running();
        // Near the limit: none at all is no limit to be near.
        result.out_of_memory =
            memory_refused(limits_.get()) ||
            (options_.memory_limit > 0 && peak_memory(job_.get(), process_.get()) >= options_.memory_limit / 10 * 9);
        result.memory_limit = options_.memory_limit;
        // Whatever the program started is ended with it; the program itself
        // too where it could not join the job (Windows 7 has no job in a
        // job, should the checker run in one).
        TerminateJobObject(job_.get(), 1);
        TerminateProcess(process_.get(), 1);
        WaitForSingleObject(process_.get(), 5000);
        drain_errors();
        DWORD code = 0;
        GetExitCodeProcess(process_.get(), &code);
        result.code = code;
        // An exception's status is an NTSTATUS error, 0xC.......; a status
        // of -1 (0xFFFFFFFF) is what the program returned.
        result.crashed = (code & 0xF0000000u) == 0xC0000000u;
        result.errors = std::move(errors_);
        close_console();
        return result;
    }

private:
    bool ended() const { return WaitForSingleObject(process_.get(), 0) == WAIT_OBJECT_0; }

    // Once the program has ended: whether all it wrote has come, which a
    // pseudo-console draws a moment after.
    bool shown_all(clock::time_point now)
    {
        if (ended_at_ == clock::time_point::min()) ended_at_ = now;
        return on_.console == nullptr || now - std::max(ended_at_, last_activity_) >= console_settle;
    }

    // Whether the program waits for input: seen in its input pipe, or taken
    // from its silence since it was last `heard` where the pipe cannot tell.
    bool waits(clock::time_point now, clock::time_point heard)
    {
        if (reads_input()) return true;
        // Where the pipe cannot tell, silence since the turn began or the
        // program last wrote: a C program's output to a pipe waits in its
        // buffer, so that nothing may be heard before it reads.
        const auto quiet = written_ == 0 && !typed_to_ ? start_quiet_wait : quiet_wait;
        return (!tells_ || input_unsure_) && on_.input.ours && now - std::max(heard, last_activity_) >= quiet;
    }

    // Whether the program waits in a read of its input pipe. More of the
    // pipe's quota taken than it can hold unread is a read waiting on it
    // empty; a read asks for a buffer's size (4096 bytes for the C runtime),
    // more than a line. Less could be either (a program reading a byte at a
    // time), and is left to the program's silence.
    bool reads_input()
    {
        ULONG taken = 0;
        if (!tells_ || !quota_taken(on_.input.ours.get(), taken)) return false;
        const bool waits = taken > unread_at_most_;
        if (waits || taken == 0) unread_at_most_ = 0;
        input_unsure_ = taken > 0 && !waits;
        return waits;
    }

    // Short waits at first, since a program answers a line in a moment;
    // longer ones (a timer tick) once it has been quiet a while.
    void idle() const
    {
        if (clock::now() - last_activity_ < 5ms)
            SwitchToThread();
        else
            Sleep(1);
    }

    // Writes to the program's input, waiting while its pipe is full, but
    // never past the moment it ends or a second of not reading.
    void write_input(std::string_view bytes)
    {
        auto last_progress = clock::now();
        while (!bytes.empty() && on_.input.ours && !ended() && clock::now() - last_progress < 1s) {
            DWORD written = 0;
            if (!WriteFile(on_.input.ours.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr))
                return;
            if (written > 0) last_progress = clock::now();
            typed_to_ = typed_to_ || written > 0;
            unread_at_most_ += written;
            bytes.remove_prefix(written);
            if (!bytes.empty()) Sleep(1);
        }
        last_activity_ = clock::now();
    }

    // Adds what the program wrote since the last look; true when it wrote
    // text.
    bool pump_output(std::string& text)
    {
        if (!on_.output.ours) return false;
        std::string got;
        if (!read_available(on_.output.ours.get(), got,
                            options_.output_limit - std::min(written_, options_.output_limit)))
            on_.output.ours.reset();
        if (on_.console != nullptr) got = without_echo(console_.feed(got));
        written_ += got.size();
        text += got;
        return !got.empty();
    }

    // Drops the start of the text that is the console's echo of the typed lines.
    std::string without_echo(std::string text)
    {
        std::size_t same = 0;
        while (same < text.size() && same < echo_.size() && text[same] == echo_[same]) ++same;
        // Text that is not the echo means the echo is not coming (a program
        // that turned it off, or reads keys).
        echo_ = same == text.size() ? echo_.substr(same) : "";
        return text.substr(same);
    }

    void drain_errors()
    {
        if (!on_.errors.ours) return;
        std::string got;
        if (!read_available(on_.errors.ours.get(), got, SIZE_MAX)) on_.errors.ours.reset();
        if (errors_.size() < options_.errors_limit)
            errors_.append(got, 0, std::min(got.size(), options_.errors_limit - errors_.size()));
    }

    void discard_output()
    {
        std::string ignored;
        if (on_.output.ours && !read_available(on_.output.ours.get(), ignored, SIZE_MAX)) on_.output.ours.reset();
    }

    // Once the program has ended: whether what it started still holds its
    // output (the pipe keeps a writer a while after) or, on a pseudo-console
    // that stays open anyway, still runs in the job. A console with no
    // window (Wine's) lets the output go a moment after the program.
    bool left_running()
    {
        if (on_.console != nullptr) {
            JOBOBJECT_BASIC_ACCOUNTING_INFORMATION job{};
            QueryInformationJobObject(job_.get(), JobObjectBasicAccountingInformation, &job, sizeof job, nullptr);
            return job.ActiveProcesses > 0;
        }
        const auto until = clock::now() + output_release;
        for (discard_output(); on_.output.ours && clock::now() < until; discard_output()) Sleep(1);
        return static_cast<bool>(on_.output.ours);
    }

    // Closing our end of its output first lets the console end at once, with
    // nobody left to read what it still draws.
    void close_console()
    {
        on_.output.ours.reset();
        on_.input.ours.reset();
        if (on_.console != nullptr) pseudo_console().close(on_.console);
        on_.console = nullptr;
    }

    session_options options_;
    bool tells_;
    handle job_;
    handle limits_;  // the port on which the job tells of its limits
    handle process_;
    channels on_;
    std::size_t unread_at_most_ = 0;  // what its input may hold unread: written since last seen empty
    bool input_unsure_ = false;       // its input's quota did not tell whether it waits
    console_text console_;
    std::string echo_;  // typed lines the console has yet to show
    std::string errors_;
    std::size_t written_ = 0;  // all it has written, against the output limit
    bool typed_to_ = false;    // whether any input has reached it
    clock::time_point last_activity_ = clock::now();
    clock::time_point ended_at_ = clock::time_point::min();  // when read() first saw it ended
    bool finished_ = false;
};

}  // namespace

}  // namespace check::os::detail

namespace check::os {

std::unique_ptr<session> start(const std::vector<std::string>& command, const session_options& options,
                               start_error& error)
{
    auto started = std::make_unique<detail::windows_session>(options, tells_waiting());
    if (!started->start(command, error)) return nullptr;
    return started;
}

}  // namespace check::os
