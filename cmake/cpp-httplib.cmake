# cpp-httplib for the Windows build of quaderno-sito, which Debian ships for
# Linux only: Debian's own source of the version that Debian 12 ships
# (0.11.4+ds-1+deb12u1), downloaded from deb.debian.org and checked against
# its SHA-256, with Debian's patch applied, and split as Debian builds it
# (its own split.py) into a header of declarations and a library, so that
# its eight thousand lines are compiled once. Defines the target
# cpp_httplib. Linux builds use Debian's libcpp-httplib-dev instead
# (server/CMakeLists.txt).
include(FetchContent)
find_program(PATCH_PROGRAM patch REQUIRED)
find_package(Python3 COMPONENTS Interpreter REQUIRED)

set(debian_pool https://deb.debian.org/debian/pool/main/c/cpp-httplib)
FetchContent_Declare(cpp_httplib_debian
  URL ${debian_pool}/cpp-httplib_0.11.4+ds-1+deb12u1.debian.tar.xz
  URL_HASH SHA256=a0adf8a38610806f6d94ba69839438635e5e6580775e28ff31d6a081e34f1484
  DOWNLOAD_EXTRACT_TIMESTAMP OFF)
FetchContent_MakeAvailable(cpp_httplib_debian)

# Debian's one patch: the fix of CVE-2023-26130, a CRLF injection. Only its
# header is used: SOURCE_SUBDIR, a folder it does not have, keeps its own
# CMakeLists.txt out of the build, as FetchContent documents.
FetchContent_Declare(cpp_httplib
  URL ${debian_pool}/cpp-httplib_0.11.4+ds.orig.tar.xz
  URL_HASH SHA256=8b1a5df569003b6a4f24c68489bbda5c64aec94697bdc9ebba5d79408b2ae7eb
  DOWNLOAD_EXTRACT_TIMESTAMP OFF
  SOURCE_SUBDIR header-only
  PATCH_COMMAND ${PATCH_PROGRAM} -p1 -i ${cpp_httplib_debian_SOURCE_DIR}/patches/cve-2023-26130.patch)
FetchContent_MakeAvailable(cpp_httplib)

set(split ${CMAKE_CURRENT_BINARY_DIR}/cpp-httplib)
execute_process(COMMAND ${Python3_EXECUTABLE} ${cpp_httplib_SOURCE_DIR}/split.py -o ${split} COMMAND_ERROR_IS_FATAL ANY)
add_library(cpp_httplib STATIC ${split}/httplib.cc)
# Its code is not held to this project's warnings: a system header, and a
# source whose warnings are not errors here.
target_include_directories(cpp_httplib SYSTEM PUBLIC ${split})
set_target_properties(cpp_httplib PROPERTIES COMPILE_WARNING_AS_ERROR OFF)
# For Windows 7 SP1 and later, on Winsock; listening with room for a lab's
# browsers connecting at once (the library's default queue holds 5).
target_compile_definitions(cpp_httplib PUBLIC _WIN32_WINNT=0x0601 CPPHTTPLIB_LISTEN_BACKLOG=SOMAXCONN)
target_compile_features(cpp_httplib PUBLIC cxx_std_20)
target_link_libraries(cpp_httplib PUBLIC ws2_32)
