# How the programs are linked. On Linux they are linked statically, as
# position-independent executables so that their addresses are still
# randomised: with no dynamic loader to find, map and relocate the C library,
# a program starts faster than an empty dynamically linked C program and
# keeps fewer pages. Sanitizer runtimes must be loaded dynamically, so a build
# with -fsanitize (the asan and fuzz presets) links as before, loading only
# the C library.
add_library(console_linking INTERFACE)
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT CMAKE_CROSSCOMPILING
   AND NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize")
  target_link_options(console_linking INTERFACE -static-pie)
endif()
