// WebAssembly's C++ library has no exceptions, and the checker is built
// without them; a library compiled with them may still name the two
// functions that throw, which here end the checker as a throw would with
// nothing to catch it.
#include <cstddef>
#include <cstdlib>

extern "C" void* __cxa_allocate_exception(std::size_t) { std::abort(); }

extern "C" void __cxa_throw(void*, void*, void (*)(void*)) { std::abort(); }
