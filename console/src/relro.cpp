// Makes a static position-independent program's relocated read-only data
// (its PT_GNU_RELRO segment: the constructor tables, the addresses in
// constant tables) read-only once the start has relocated it, as a dynamic
// loader does for a program it loads. musl's static start relocates the
// program and leaves that data writable. Linked into the static programs
// only (musl.cmake).
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

namespace {

int protect_relro(dl_phdr_info* program, std::size_t, void*)
{
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    for (int i = 0; i < program->dlpi_phnum; ++i) {
        const ElfW(Phdr)& header = program->dlpi_phdr[i];
        if (header.p_type != PT_GNU_RELRO) continue;
        // Whole pages, as a dynamic loader rounds them: the linker ends the
        // segment on a page boundary, and what shares its first page is
        // read-only too.
        const std::uintptr_t start = (program->dlpi_addr + header.p_vaddr) & ~(page - 1);
        const std::uintptr_t end = (program->dlpi_addr + header.p_vaddr + header.p_memsz) & ~(page - 1);
        if (end > start) mprotect(reinterpret_cast<void*>(start), end - start, PROT_READ);
    }
    return 1;  // the program itself comes first; nothing else is loaded
}

// Before every other constructor: the relocations are all applied by then.
[[gnu::constructor(101)]] void protect_relocated_data() { dl_iterate_phdr(protect_relro, nullptr); }

}  // namespace
