# The browser edition's site, which quaderno-sito serves and the Debian
# package and the Windows archive carry beside it: built by its own preset
# (`web`) into <build>/web/site, where the web tests (web.cmake) find it too,
# unless QUADERNO_SITE_DIR names a site already built (the Windows build
# started by the native one, the reproducibility tests' builds). Sets
# quaderno_site to the site's folder, or to "" where it cannot be built, and
# defines the target quaderno_site_built, which builds it.
include(ExternalProject)

set(QUADERNO_SITE_DIR "" CACHE PATH "A site built already, to take in place of building one")
set(web_packages "clang-14 lld-14 wasi-libc libc++-14-dev-wasm32 libc++abi-14-dev-wasm32 libclang-rt-14-dev-wasm32 binaryen nodejs")
add_custom_target(quaderno_site_built)
if(QUADERNO_SITE_DIR)
  set(quaderno_site ${QUADERNO_SITE_DIR})
  return()
endif()

find_program(WEB_NODE node)
find_program(WEB_WASM_OPT wasm-opt)
find_program(WEB_CXX clang++-14)
# Whether clang builds and links a C++ program for WebAssembly.
set(web_toolchain_works FALSE)
if(WEB_CXX)
  set(probe ${CMAKE_CURRENT_BINARY_DIR}/web_probe)
  file(WRITE ${probe}.cpp "#include <cstring>\nint main() { return static_cast<int>(std::strlen(\"\")); }\n")
  execute_process(COMMAND ${WEB_CXX} --target=wasm32-wasi -fno-exceptions ${probe}.cpp -o ${probe}.wasm
                  RESULT_VARIABLE probe_status OUTPUT_QUIET ERROR_QUIET)
  if(probe_status EQUAL 0)
    set(web_toolchain_works TRUE)
  endif()
endif()

set(quaderno_site "")
if(NOT (web_toolchain_works AND WEB_WASM_OPT AND WEB_NODE))
  set(web_missing "${web_packages}")
  message(STATUS "The browser edition's site is not built: install ${web_missing}")
  return()
endif()
# The site bundles the editor and the C compiler from web/node_modules.
if(NOT EXISTS ${PROJECT_SOURCE_DIR}/web/node_modules/.package-lock.json)
  set(web_missing "npm (then npm ci in web/: the site is built with its packages)")
  message(STATUS "The browser edition's site is not built: install ${web_missing}")
  return()
endif()

ExternalProject_Add(web_edition
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${PROJECT_BINARY_DIR}/web
  CONFIGURE_COMMAND ${CMAKE_COMMAND} --preset web -S <SOURCE_DIR> -B <BINARY_DIR>
  BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR>
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON)
add_dependencies(quaderno_site_built web_edition)
set(quaderno_site ${PROJECT_BINARY_DIR}/web/site)
