# quaderno-sito for Windows, from a Windows build whose compiler has
# MinGW-w64's win32 thread model, as the programs are built: the same source
# configured again for quaderno-sito alone (QUADERNO_SITO_ONLY) with the posix
# model (mingw-w64-x86_64-posix.cmake), in <build>/sito, which builds
# <build>/sito/server/quaderno-sito.exe. windows-programs.cmake packs it.
include(ExternalProject)
ExternalProject_Add(quaderno_sito_posix
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${PROJECT_BINARY_DIR}/sito
  CMAKE_ARGS
    -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/mingw-w64-x86_64-posix.cmake
    -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
    -DCMAKE_CXX_STANDARD=20
    -DCMAKE_CXX_STANDARD_REQUIRED=ON
    -DCMAKE_CXX_EXTENSIONS=OFF
    -DCMAKE_COMPILE_WARNING_AS_ERROR=${CMAKE_COMPILE_WARNING_AS_ERROR}
    -DBUILD_TESTING=OFF
    -DQUADERNO_SITO_ONLY=ON
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON)
