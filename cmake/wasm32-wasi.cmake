# Cross build for WebAssembly with Debian's clang 14, wasi-libc and lld 14:
# `cmake --preset web`. Each program becomes <name>.wasm, which
# cmake/web_site.cmake makes suspendable and puts in the site.
set(CMAKE_SYSTEM_NAME WASI)
set(CMAKE_SYSTEM_VERSION 1)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
list(APPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR})

set(CMAKE_CXX_COMPILER clang++-14)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)

# Bulk memory copies and fills in one instruction; every current browser has it.
set(CMAKE_CXX_FLAGS_INIT "-mbulk-memory")
# The stack comes first in memory, so that running past it traps instead of
# overwriting data; a read that decodes typed UTF-8 keeps 64 KiB on it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-Wl,--stack-first,-z,stack-size=131072")
