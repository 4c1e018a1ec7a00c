// The start of a program and the few C library calls that os_posix.cpp and
// the runtime make, straight on Linux system calls (x86-64), for the static
// programs. The C library's own start asks the processor about itself some
// sixty times, to choose among versions of its string functions; in a
// virtual machine each question costs as much as a system call that leaves
// the machine, and together they cost most of a program's start. These
// programs need none of that: what they use of the C library is here, made
// as the C library makes it, and declared by its headers.
//
// The start: apply the program's own relocations (it is position
// independent, so that its addresses are randomised), find the environment,
// run the constructors of static objects, main, then the destructors that
// they registered, in reverse order, and end the process.
//
// The string functions are defined without their header, whose C++
// declarations differ from the C ones.
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <elf.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <termios.h>
#include <unistd.h>

int main();

namespace {

// ---------------------------------------------------------------------------
// System calls

long system_call(long number, long a = 0, long b = 0, long c = 0, long d = 0)
{
    long result;
    register long r10 asm("r10") = d;
    asm volatile("syscall"
                 : "=a"(result)
                 : "a"(number), "D"(a), "S"(b), "d"(c), "r"(r10)
                 : "rcx", "r11", "memory");
    return result;
}

int error_number;

// Returns a system call's result as the C library does: -1 with errno set
// on failure.
long checked(long result)
{
    if (result < 0 && result > -4096) {
        error_number = static_cast<int>(-result);
        return -1;
    }
    return result;
}

template <class P>
long as_argument(P* pointer)
{
    return reinterpret_cast<long>(pointer);
}

// ---------------------------------------------------------------------------
// The start

char** environment = nullptr;

struct exit_call {
    void (*function)(void*);
    void* argument;
};
exit_call exit_calls[32];
int exit_call_count = 0;

[[noreturn]] void end_process(int status)
{
    for (;;) system_call(SYS_exit_group, status);
}

}  // namespace

extern "C" {

void* __dso_handle = &__dso_handle;

// Where the program was loaded and its relocations, which the linker marks.
[[gnu::visibility("hidden")]] extern const Elf64_Ehdr __ehdr_start;
[[gnu::visibility("hidden")]] extern const Elf64_Dyn _DYNAMIC[];
[[gnu::visibility("hidden")]] extern void (*const __init_array_start[])(int, char**, char**);
[[gnu::visibility("hidden")]] extern void (*const __init_array_end[])(int, char**, char**);

int* __errno_location() noexcept { return &error_number; }

int __cxa_atexit(void (*function)(void*), void* argument, void*) noexcept
{
    if (exit_call_count == static_cast<int>(sizeof exit_calls / sizeof exit_calls[0])) return -1;
    exit_calls[exit_call_count++] = {function, argument};
    return 0;
}

void exit(int status) noexcept
{
    while (exit_call_count > 0) {
        const exit_call& call = exit_calls[--exit_call_count];
        call.function(call.argument);
    }
    end_process(status);
}

// Runs with the stack as the kernel left it: argc, argv, 0, the environment.
// Nothing before the relocations are applied may read an address stored in
// memory.
[[noreturn, gnu::used]] void start_program(long* stack)
{
    const auto base = reinterpret_cast<std::uintptr_t>(&__ehdr_start);
    const Elf64_Rela* relocation = nullptr;
    std::size_t relocations_size = 0;
    for (const Elf64_Dyn* entry = _DYNAMIC; entry->d_tag != DT_NULL; ++entry) {
        if (entry->d_tag == DT_RELA) relocation = reinterpret_cast<const Elf64_Rela*>(base + entry->d_un.d_ptr);
        if (entry->d_tag == DT_RELASZ) relocations_size = entry->d_un.d_val;
    }
    // A static position-independent program has relocations of one kind:
    // the load address plus a constant. Any other could not be applied here.
    for (std::size_t i = 0; i < relocations_size / sizeof(Elf64_Rela); ++i) {
        if (ELF64_R_TYPE(relocation[i].r_info) != R_X86_64_RELATIVE) end_process(127);
        *reinterpret_cast<std::uintptr_t*>(base + relocation[i].r_offset) = base + static_cast<std::uintptr_t>(relocation[i].r_addend);
    }
    const int argc = static_cast<int>(stack[0]);
    char** argv = reinterpret_cast<char**>(stack + 1);
    environment = argv + argc + 1;
    for (auto constructor = __init_array_start; constructor != __init_array_end; ++constructor)
        (*constructor)(argc, argv, environment);
    exit(main());
}

// The entry point: the stack aligned as a call expects it, no frame above.
asm(".text\n"
    ".globl _start\n"
    "_start:\n"
    "  xor %ebp, %ebp\n"
    "  mov %rsp, %rdi\n"
    "  and $-16, %rsp\n"
    "  call start_program\n"
    "  hlt\n");

// ---------------------------------------------------------------------------
// Memory and strings

// Copies of up to 64 bytes, the most, move as loads and stores from both ends
// that may overlap; longer ones by the processor's string move, which takes
// a while to start.
void* memcpy(void* to, const void* from, std::size_t size) noexcept
{
    auto* const d = static_cast<unsigned char*>(to);
    const auto* const s = static_cast<const unsigned char*>(from);
    const auto copy_ends = [&](auto word, std::size_t count) {
        using block = decltype(word);
        block first[2], last[2];
        __builtin_memcpy(first, s, count * sizeof(block));
        __builtin_memcpy(last, s + size - count * sizeof(block), count * sizeof(block));
        __builtin_memcpy(d, first, count * sizeof(block));
        __builtin_memcpy(d + size - count * sizeof(block), last, count * sizeof(block));
    };
    if (size > 64) {
        void* destination = to;
        asm volatile("rep movsb" : "+D"(destination), "+S"(from), "+c"(size) : : "memory");
    } else if (size > 32) {
        copy_ends(__uint128_t{}, 2);
    } else if (size >= 16) {
        copy_ends(__uint128_t{}, 1);
    } else if (size >= 8) {
        copy_ends(std::uint64_t{}, 1);
    } else if (size >= 4) {
        copy_ends(std::uint32_t{}, 1);
    } else {
        for (std::size_t i = 0; i < size; ++i) d[i] = s[i];
    }
    return to;
}

void* memset(void* to, int byte, std::size_t size) noexcept
{
    void* const result = to;
    asm volatile("rep stosb" : "+D"(to), "+c"(size) : "a"(byte) : "memory");
    return result;
}

void* memchr(const void* bytes, int byte, std::size_t size) noexcept
{
    const auto* p = static_cast<const unsigned char*>(bytes);
    for (; size > 0; --size, ++p)
        if (*p == static_cast<unsigned char>(byte)) return const_cast<unsigned char*>(p);
    return nullptr;
}

int strncasecmp(const char* a, const char* b, std::size_t size) noexcept
{
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; };
    for (; size > 0; --size, ++a, ++b) {
        const int difference = lower(*a) - lower(*b);
        if (difference != 0 || *a == '\0') return difference;
    }
    return 0;
}

char* getenv(const char* name) noexcept
{
    for (char** entry = environment; *entry != nullptr; ++entry) {
        const char* n = name;
        char* e = *entry;
        while (*n != '\0' && *n == *e) ++n, ++e;
        if (*n == '\0' && *e == '=') return e + 1;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Files, the clock, the terminal

ssize_t read(int fd, void* buffer, std::size_t size)
{
    return checked(system_call(SYS_read, fd, as_argument(buffer), static_cast<long>(size)));
}

ssize_t write(int fd, const void* data, std::size_t size)
{
    return checked(system_call(SYS_write, fd, as_argument(data), static_cast<long>(size)));
}

int poll(pollfd* fds, nfds_t count, int timeout)
{
    return static_cast<int>(checked(system_call(SYS_poll, as_argument(fds), static_cast<long>(count), timeout)));
}

ssize_t readlink(const char* path, char* buffer, std::size_t size) noexcept
{
    return checked(system_call(SYS_readlink, as_argument(path), as_argument(buffer), static_cast<long>(size)));
}

time_t time(time_t* out) noexcept
{
    const time_t now = system_call(SYS_time, 0);
    if (out != nullptr) *out = now;
    return now;
}

int isatty(int fd) noexcept
{
    termios modes;
    return tcgetattr(fd, &modes) == 0 ? 1 : 0;
}

// The terminal's modes as the kernel keeps them: fewer control characters
// than the C library's, and no speeds beside the flags.
struct kernel_termios {
    tcflag_t c_iflag, c_oflag, c_cflag, c_lflag;
    cc_t c_line;
    cc_t c_cc[19];
};

int tcgetattr(int fd, termios* modes) noexcept
{
    kernel_termios k;
    if (checked(system_call(SYS_ioctl, fd, TCGETS, as_argument(&k))) < 0) return -1;
    *modes = {};
    modes->c_iflag = k.c_iflag;
    modes->c_oflag = k.c_oflag;
    modes->c_cflag = k.c_cflag;
    modes->c_lflag = k.c_lflag;
    modes->c_line = k.c_line;
    for (std::size_t i = 0; i < sizeof k.c_cc; ++i) modes->c_cc[i] = k.c_cc[i];
    return 0;
}

int tcsetattr(int fd, int when, const termios* modes) noexcept
{
    const long request = when == TCSANOW ? TCSETS : when == TCSADRAIN ? TCSETSW : TCSETSF;
    kernel_termios k{modes->c_iflag, modes->c_oflag, modes->c_cflag, modes->c_lflag, modes->c_line, {}};
    for (std::size_t i = 0; i < sizeof k.c_cc; ++i) k.c_cc[i] = modes->c_cc[i];
    return static_cast<int>(checked(system_call(SYS_ioctl, fd, request, as_argument(&k))));
}

// ---------------------------------------------------------------------------
// Signals

// Where a signal handler returns to: the kernel puts the interrupted state back.
[[gnu::visibility("hidden")]] void restore_after_signal();
asm(".text\n"
    "restore_after_signal:\n"
    "  mov $15, %eax\n"  // rt_sigreturn
    "  syscall\n");

// A signal's action as the kernel takes it: one word of blocked signals, and
// where the handler returns to, which the flag says is given.
constexpr unsigned long restorer_given = 0x04000000;
struct kernel_sigaction {
    void (*handler)(int);
    unsigned long flags;
    void (*restorer)();
    unsigned long mask;
};

int sigaction(int signal_number, const struct sigaction* action, struct sigaction* previous) noexcept
{
    kernel_sigaction given{}, was{};
    if (action != nullptr) {
        given.handler = action->sa_handler;
        given.flags = static_cast<unsigned long>(action->sa_flags) | restorer_given;
        given.restorer = restore_after_signal;
        given.mask = action->sa_mask.__val[0];
    }
    const long result = system_call(SYS_rt_sigaction, signal_number, action != nullptr ? as_argument(&given) : 0,
                                    previous != nullptr ? as_argument(&was) : 0, sizeof given.mask);
    if (checked(result) < 0) return -1;
    if (previous != nullptr) {
        *previous = {};
        previous->sa_handler = was.handler;
        previous->sa_flags = static_cast<int>(was.flags);
        previous->sa_mask.__val[0] = was.mask;
    }
    return 0;
}

// As the C library's signal: the handler's own signal blocked while it
// runs, and calls interrupted by it restarted.
sighandler_t signal(int signal_number, sighandler_t handler) noexcept
{
    struct sigaction action{}, previous{};
    action.sa_handler = handler;
    action.sa_flags = SA_RESTART;
    action.sa_mask.__val[0] = 1ul << (signal_number - 1);
    return sigaction(signal_number, &action, &previous) == 0 ? previous.sa_handler : SIG_ERR;
}

int raise(int signal_number) noexcept
{
    const long process = system_call(SYS_getpid);
    return static_cast<int>(checked(system_call(SYS_tgkill, process, system_call(SYS_gettid), signal_number)));
}

}  // extern "C"
