# Cross-compiling for 64-bit Windows with MinGW-w64 (Debian's
# g++-mingw-w64-x86-64): cmake --preset windows.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

# The win32 thread model needs no threading library. quaderno-sito's own
# build asks for the posix one (mingw-w64-x86_64-posix.cmake), whose C++
# library has std::thread, with winpthreads linked in.
if(NOT QUADERNO_MINGW_THREADS)
  set(QUADERNO_MINGW_THREADS win32)
endif()
find_program(CMAKE_CXX_COMPILER NAMES x86_64-w64-mingw32-g++-${QUADERNO_MINGW_THREADS} x86_64-w64-mingw32-g++ REQUIRED)
# The tests' programs written in C as a student writes them (windows-test-programs.cmake).
find_program(CMAKE_C_COMPILER NAMES x86_64-w64-mingw32-gcc-${QUADERNO_MINGW_THREADS} x86_64-w64-mingw32-gcc)
# The programs' icon, manifest and version (windows-programs.cmake).
find_program(CMAKE_RC_COMPILER NAMES x86_64-w64-mingw32-windres REQUIRED)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
