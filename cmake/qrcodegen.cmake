# qrcodegen (its C++ library) for the Windows build of quaderno-sito, which
# Debian ships for Linux only: Debian's own source of the version Debian 12
# ships (1.8.0), downloaded from deb.debian.org and checked against its
# SHA-256, its one C++ file built. Defines the target qrcodegen. Linux builds
# use Debian's libqrcodegencpp-dev instead (server/CMakeLists.txt).
include(FetchContent)
FetchContent_Declare(qrcodegen_source
  URL https://deb.debian.org/debian/pool/main/q/qr-code-generator/qr-code-generator_1.8.0.orig.tar.gz
  URL_HASH SHA256=2ec0a4d33d6f521c942eeaf473d42d5fe139abcfa57d2beffe10c5cf7d34ae60
  DOWNLOAD_EXTRACT_TIMESTAMP OFF)
FetchContent_MakeAvailable(qrcodegen_source)

add_library(qrcodegen STATIC ${qrcodegen_source_SOURCE_DIR}/cpp/qrcodegen.cpp)
target_include_directories(qrcodegen SYSTEM PUBLIC ${qrcodegen_source_SOURCE_DIR}/cpp)
target_compile_features(qrcodegen PUBLIC cxx_std_11)
