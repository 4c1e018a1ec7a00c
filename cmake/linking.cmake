# How the programs are linked, and against which C library they are
# compiled (console_libc: the runtime and every program's main.cpp).
#
# On Linux x86-64 they are linked statically with musl (musl.cmake), as
# position-independent executables so that their addresses are still
# randomised. Sanitizer runtimes need the system's C library, loaded
# dynamically, so a build with -fsanitize (the asan and fuzz presets) links
# it so, as does any other platform or a machine without musl: only the
# libraries a program uses are loaded, and the 128-bit division helpers come
# from the static libgcc. A Windows program links the C++ and GCC runtimes
# in, so that each .exe stands alone, importing only DLLs that every Windows
# has; a WebAssembly program is linked whole, with nothing to load.
add_library(console_libc INTERFACE)
add_library(console_linking INTERFACE)
set(QUADERNO_MUSL OFF)
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT CMAKE_CROSSCOMPILING
   AND CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64)$")
  if(CMAKE_CXX_FLAGS MATCHES "-fsanitize")
    message(STATUS "A sanitizer build: the programs link the system's C library dynamically")
  else()
    include(${CMAKE_CURRENT_LIST_DIR}/musl.cmake)
  endif()
elseif(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  message(STATUS "musl is used on Linux x86-64 only: the programs link the system's C library dynamically")
endif()

if(WIN32)
  target_link_options(console_linking INTERFACE -static)
elseif(NOT QUADERNO_MUSL AND NOT CMAKE_SYSTEM_NAME STREQUAL "WASI")
  target_link_options(console_linking INTERFACE -Wl,--as-needed -static-libgcc)
endif()
