# The static Linux x86-64 programs on musl, Debian's musl-dev: its headers
# and libc.a, started by its rcrt1.o as static position-independent
# executables, so that their addresses are randomised. musl starts without
# probing the processor or loading anything, so a program starts in a
# fraction of an empty dynamically linked C program's time. The programs use
# the C++ library's headers alone (-fno-exceptions, -fno-rtti, nothing that
# needs libstdc++ at run time), so those are compiled against musl's C
# headers: GCC's own headers, the C++ headers, then musl's, and nothing of
# the system's C library. libstdc++'s configuration asks __GLIBC_PREREQ,
# which musl lacks: no glibc version is there.
#
# Sets QUADERNO_MUSL when it applies, and fills console_libc (the compile
# options of whatever a program is compiled from) and console_linking (how
# a program is linked). Without musl, console_linking is left to
# linking.cmake and the configure step says why.

set(QUADERNO_MUSL OFF)
set(quaderno_musl_lib /usr/lib/x86_64-linux-musl)
set(quaderno_musl_include /usr/include/x86_64-linux-musl)
if(NOT (EXISTS ${quaderno_musl_lib}/rcrt1.o AND EXISTS ${quaderno_musl_lib}/libc.a
        AND EXISTS ${quaderno_musl_include}/stdio.h))
  message(STATUS "musl-dev is not installed: the programs link the system's C library dynamically")
  return()
endif()
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "^(GNU|Clang)$")
  message(STATUS "musl needs GCC or Clang: the programs link the system's C library dynamically")
  return()
endif()

# The compiler's own headers and the C++ library's: those of its search
# list under a c++ folder, and the folder of its intrinsics and stddef.h.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=include
  OUTPUT_VARIABLE quaderno_compiler_include OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=crtbeginS.o
  OUTPUT_VARIABLE quaderno_crtbegin OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=crtendS.o
  OUTPUT_VARIABLE quaderno_crtend OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-libgcc-file-name
  OUTPUT_VARIABLE quaderno_libgcc OUTPUT_STRIP_TRAILING_WHITESPACE)
set(quaderno_cxx_includes ${CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES})
list(FILTER quaderno_cxx_includes INCLUDE REGEX "/c\\+\\+/")
if(NOT (quaderno_cxx_includes AND IS_DIRECTORY "${quaderno_compiler_include}"
        AND EXISTS "${quaderno_crtbegin}" AND EXISTS "${quaderno_crtend}" AND EXISTS "${quaderno_libgcc}"))
  message(STATUS "the compiler's C++ headers or start files were not found: the programs link the system's C library dynamically")
  return()
endif()

set(QUADERNO_MUSL ON)
message(STATUS "The programs are linked statically with musl (${quaderno_musl_lib})")

# Given as options, not include directories: CMake leaves out directories
# that the compiler searches by itself, and the order is what matters.
set(quaderno_isystem)
foreach(folder IN LISTS quaderno_cxx_includes quaderno_compiler_include quaderno_musl_include)
  list(APPEND quaderno_isystem "SHELL:-isystem ${folder}")
endforeach()
target_compile_options(console_libc INTERFACE -nostdinc ${quaderno_isystem} "-D__GLIBC_PREREQ(major,minor)=0")

# musl's static start leaves the relocated read-only data writable; the
# programs make it read-only before their first constructor.
add_library(console_relro OBJECT ${PROJECT_SOURCE_DIR}/console/src/relro.cpp)
target_link_libraries(console_relro PRIVATE console_libc console_warnings console_codegen)
target_sources(console_linking INTERFACE $<TARGET_OBJECTS:console_relro>)

# The start files and libraries in the order a C compiler's driver gives
# them; libgcc for the 128-bit division helpers.
target_link_options(console_linking INTERFACE -static-pie -nostdlib -Wl,-z,relro,-z,now
  ${quaderno_musl_lib}/rcrt1.o ${quaderno_musl_lib}/crti.o ${quaderno_crtbegin})
target_link_libraries(console_linking INTERFACE
  ${quaderno_musl_lib}/libc.a ${quaderno_libgcc} ${quaderno_crtend} ${quaderno_musl_lib}/crtn.o)
