# Cross-compiling quaderno-sito for 64-bit Windows with MinGW-w64's posix
# thread model (Debian's g++-mingw-w64-x86-64-posix), whose C++ library has
# the std::thread that cpp-httplib needs: server/CMakeLists.txt builds it so
# from a build whose compiler has the win32 model.
set(QUADERNO_MINGW_THREADS posix)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-x86_64.cmake)
