// The C library calls that start_linux.cpp makes for the static programs,
// checked in a program that runs on that start: copies and fills of every
// length up to past the longest short path, at every alignment, and the
// string and environment look-ups. Exits 0 when all hold; otherwise writes
// the first that failed to standard error and exits 1.
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <unistd.h>

namespace {

// The start offers no strlen or strcmp, which the programs do not use.
bool same(const char* a, const char* b)
{
    while (*a != '\0' && *a == *b) ++a, ++b;
    return *a == *b;
}

template <std::size_t N>
void check(bool holds, const char (&what)[N])
{
    if (holds) return;
    write(2, what, N - 1);
    write(2, "\n", 1);
    std::exit(1);
}

unsigned char source[512];
unsigned char target[512];

// Called through pointers, so that the compiler cannot copy in place of them.
void* (*volatile copy)(void*, const void*, std::size_t) = std::memcpy;
void* (*volatile fill)(void*, int, std::size_t) = std::memset;

// Copies `size` bytes from `from` to `to` offsets and checks that exactly
// those bytes changed.
void check_copy(std::size_t from, std::size_t to, std::size_t size)
{
    for (std::size_t i = 0; i < sizeof target; ++i) target[i] = 0xEE;
    copy(target + to, source + from, size);
    for (std::size_t i = 0; i < sizeof target; ++i) {
        const bool copied = i >= to && i < to + size;
        check(target[i] == (copied ? source[from + i - to] : 0xEE), "memcpy");
    }
}

}  // namespace

int main()
{
    for (std::size_t i = 0; i < sizeof source; ++i) source[i] = static_cast<unsigned char>(i * 7 + 1);
    for (std::size_t size = 0; size <= 200; ++size)
        for (std::size_t offset = 0; offset < 8; ++offset) {
            check_copy(offset, 8 - offset, size);
            check_copy(0, offset, size);
        }

    fill(target, 0, sizeof target);
    fill(target + 3, 'x', 100);
    check(target[2] == 0 && target[3] == 'x' && target[102] == 'x' && target[103] == 0, "memset");

    const char text[] = "abc\ndef";
    check(std::memchr(text, '\n', sizeof text) == text + 3, "memchr finds");
    check(std::memchr(text, '\n', 3) == nullptr, "memchr stops at the size");

    check(strncasecmp("UTF-8", "utf-8x", 5) == 0, "strncasecmp ignores case");
    check(strncasecmp("utf8", "utf-8", 5) != 0, "strncasecmp compares");
    check(strncasecmp("ab", "ab", 5) == 0, "strncasecmp stops at the end");

    const char* const value = std::getenv("QUADERNO_START_TEST");
    check(value != nullptr && same(value, "a=b"), "getenv finds");
    check(std::getenv("QUADERNO_START") == nullptr, "getenv needs the whole name");
    return 0;
}
