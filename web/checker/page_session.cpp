// The page's sessions (page_session.hpp).
#include "page_session.hpp"

#include <cstddef>
#include <string_view>

// Built natively, for the tests, the imports are a file of theirs
// (check/tests/page_imports.cpp).
#ifdef __wasm__
#define PAGE_IMPORT(name) __attribute__((import_module("page"), import_name(name)))
#else
#define PAGE_IMPORT(name)
#endif

extern "C" {
// Starts the program in a worker of its own; its session's number, or 0.
PAGE_IMPORT("start") int page_start();
PAGE_IMPORT("send") void page_send(int id, const char* text, std::size_t size);
PAGE_IMPORT("end_input") void page_end_input(int id);
// The next turn, until `until` (milliseconds on the monotonic clock):
// its end (check::turn_end), plus 16 if it timed out while computing; its
// text is then taken with page_take.
PAGE_IMPORT("read") int page_read(int id, double until);
// Ends the program once it has ended or `until` has passed: 1 if it
// crashed, plus 2 if it ran out of memory; its errors are then taken with
// page_take, its status with page_status.
PAGE_IMPORT("finish") int page_finish(int id, double until);
PAGE_IMPORT("status") unsigned page_status(int id);
// Makes the text to take the cause of the program's crash, in Italian.
PAGE_IMPORT("cause") void page_cause(int id);
// The size of the text the last read or finish gave, and the text itself.
PAGE_IMPORT("text_size") std::size_t page_text_size(int id);
PAGE_IMPORT("take") void page_take(int id, char* text, std::size_t size);
PAGE_IMPORT("close") void page_close(int id);
}

namespace page {

namespace {

// What ended the last program that crashed. Several programs may be checked
// at once, but finishing one and naming its crash follow each other with no
// wait between them, so no other program's crash comes in between.
std::string last_crash_cause;

double milliseconds(check::clock::time_point until)
{
    return std::chrono::duration<double, std::milli>(until.time_since_epoch()).count();
}

std::string taken(int id)
{
    std::string text(page_text_size(id), '\0');
    page_take(id, text.data(), text.size());
    return text;
}

// A program in the page's worker. Its input is no console: keys typed go
// as they are, and a key pressed reaches nothing.
class page_session final : public check::session {
public:
    explicit page_session(int id) : id_(id) {}
    ~page_session() override { page_close(id_); }
    page_session(const page_session&) = delete;
    page_session& operator=(const page_session&) = delete;

    void send(std::string_view line) override
    {
        const std::string typed = std::string(line) + "\n";
        page_send(id_, typed.data(), typed.size());
    }

    void type(std::string_view keys) override { page_send(id_, keys.data(), keys.size()); }

    check::turn read(check::clock::time_point until) override
    {
        const int end = page_read(id_, milliseconds(until));
        return {taken(id_), static_cast<check::turn_end>(end & 15), (end & 16) != 0};
    }

    void end_input() override { page_end_input(id_); }

    bool press_key() override { return false; }

    check::ending finish(check::clock::time_point until) override
    {
        const int how = page_finish(id_, milliseconds(until));
        check::ending ending{
            .crashed = (how & 1) != 0, .code = page_status(id_), .out_of_memory = (how & 2) != 0, .errors = taken(id_)};
        if (ending.crashed) {
            page_cause(id_);
            last_crash_cause = taken(id_);
        }
        return ending;
    }

private:
    int id_;
};

}  // namespace

std::unique_ptr<check::session> start(bool, std::string& error)
{
    const int id = page_start();
    if (id == 0) error = "il programma non parte";
    return id == 0 ? nullptr : std::make_unique<page_session>(id);
}

std::string crash_cause(unsigned) { return last_crash_cause; }

}  // namespace page
