# How the programs are linked. On Linux x86-64 they are linked statically, as
# position-independent executables so that their addresses are still
# randomised, and start on the console's own small start
# (console/src/start_linux.cpp) instead of the C library's: no dynamic loader
# finds, maps and relocates a library, and nothing probes the processor, so a
# program starts several times faster than an empty dynamically linked C
# program and keeps fewer pages. Sanitizer runtimes need the C library,
# loaded dynamically, so a build with -fsanitize (the asan and fuzz presets)
# links it so, as does any other platform: only the libraries a program uses
# are loaded, and the 128-bit division helpers come from the static libgcc.
# A Windows program links the C++ and GCC runtimes in, so that each .exe
# stands alone, importing only DLLs that every Windows has; a WebAssembly
# program is linked whole, with nothing to load.
add_library(console_linking INTERFACE)
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT CMAKE_CROSSCOMPILING
   AND CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64)$"
   AND NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize")
  add_library(console_start OBJECT ${PROJECT_SOURCE_DIR}/console/src/start_linux.cpp)
  target_link_libraries(console_start PRIVATE console_warnings console_codegen)
  target_sources(console_linking INTERFACE $<TARGET_OBJECTS:console_start>)
  target_link_options(console_linking INTERFACE -static-pie -nostdlib)
  target_link_libraries(console_linking INTERFACE gcc)
  set(QUADERNO_OWN_START ON)
  # The own start sets up no thread-local storage, where a stack protector
  # keeps its guard, so none is compiled in, whatever the compiler's default.
  target_compile_options(console_codegen INTERFACE -fno-stack-protector)
elseif(WIN32)
  # The header's time stamp is left 0, so that a build is the same bytes
  # whenever it is made.
  target_link_options(console_linking INTERFACE -static -Wl,--no-insert-timestamp)
elseif(NOT CMAKE_SYSTEM_NAME STREQUAL "WASI")
  target_link_options(console_linking INTERFACE -Wl,--as-needed -static-libgcc)
endif()
