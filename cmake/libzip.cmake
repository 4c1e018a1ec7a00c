# libzip, with which quaderno-check reads a class's zip archive: the
# system's natively (Debian's libzip-dev), as a distribution's programs load
# it. Debian has no libzip for MinGW-w64, so the Windows build makes it from
# Debian's own source tarball, pinned by its hash, as a static library
# against Debian's zlib for MinGW-w64 (libz-mingw-w64-dev), linked
# statically too, so that quaderno-check.exe still stands alone. Only what
# reading an archive needs is built: no encryption, bzip2, lzma, tools or
# tests.
if(NOT WIN32)
  # Debian's libzip-config.cmake names the libzip tools, which other
  # packages ship: the header and the library are looked for directly.
  find_path(QUADERNO_LIBZIP_INCLUDE zip.h)
  find_library(QUADERNO_LIBZIP NAMES zip)
  if(NOT QUADERNO_LIBZIP_INCLUDE OR NOT QUADERNO_LIBZIP)
    message(FATAL_ERROR "quaderno-check reads zip archives with libzip: install libzip-dev")
  endif()
  add_library(libzip::zip UNKNOWN IMPORTED)
  set_target_properties(libzip::zip PROPERTIES IMPORTED_LOCATION ${QUADERNO_LIBZIP}
                                               INTERFACE_INCLUDE_DIRECTORIES ${QUADERNO_LIBZIP_INCLUDE})
  return()
endif()

find_library(QUADERNO_STATIC_ZLIB NAMES libz.a)
if(NOT QUADERNO_STATIC_ZLIB)
  message(FATAL_ERROR "quaderno-check.exe needs zlib for MinGW-w64: install libz-mingw-w64-dev")
endif()
set(ZLIB_LIBRARY ${QUADERNO_STATIC_ZLIB} CACHE FILEPATH "zlib, static, for libzip" FORCE)

include(FetchContent)
FetchContent_Declare(libzip
  URL https://deb.debian.org/debian/pool/main/libz/libzip/libzip_1.7.3.orig.tar.xz
  URL_HASH SHA256=a60473ffdb7b4260c08bfa19c2ccea0438edac11193c3afbbb1f17fbcf6c6132)
foreach(feature IN ITEMS ENABLE_COMMONCRYPTO ENABLE_GNUTLS ENABLE_MBEDTLS ENABLE_OPENSSL ENABLE_WINDOWS_CRYPTO
                         ENABLE_BZIP2 ENABLE_LZMA BUILD_TOOLS BUILD_REGRESS BUILD_EXAMPLES BUILD_DOC
                         BUILD_SHARED_LIBS LIBZIP_DO_INSTALL)
  set(${feature} OFF CACHE BOOL "" FORCE)
endforeach()
FetchContent_MakeAvailable(libzip)
# Its own code, not ours: its warnings are not errors here, its headers are
# included as the system's are, without our warnings, and its bytes do not
# depend on where it was unpacked.
set_target_properties(zip PROPERTIES COMPILE_WARNING_AS_ERROR OFF SYSTEM ON)
target_compile_options(zip PRIVATE -w -ffile-prefix-map=${libzip_SOURCE_DIR}/=libzip/
                                   -ffile-prefix-map=${libzip_BINARY_DIR}/=libzip/)
