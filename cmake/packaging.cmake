# The Debian package: `cpack --preset deb` (or `cmake --workflow --preset
# package`) makes quaderno_<version>_<arch>.deb in the build directory from
# the install rules, installing to /usr. The package carries the licence as
# Debian's copyright file and a Debian changelog in place of LICENSE.

# The copyright file states the licence in Debian's format, from LICENSE: its
# copyright line, then its terms, each line indented and a blank line as " .".
file(READ ${PROJECT_SOURCE_DIR}/LICENSE quaderno_licence)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" _ "${quaderno_licence}")
set(quaderno_copyright "${CMAKE_MATCH_1}")
string(REGEX REPLACE "^.*Copyright \\(c\\) [^\n]*\n\n" "" quaderno_licence_terms "${quaderno_licence}")
string(STRIP "${quaderno_licence_terms}" quaderno_licence_terms)
string(REPLACE "\n\n" "\n.\n" quaderno_licence_terms "${quaderno_licence_terms}")
string(REPLACE "\n" "\n " quaderno_licence_terms " ${quaderno_licence_terms}")
# The site that quaderno-sito serves carries the editor, the C compiler and
# what they bundle, each with its own licence, which its licenses.txt gives
# in full.
set(quaderno_site_copyright "")
if(quaderno_sito_installed)
  string(CONCAT quaderno_site_copyright
    "\nFiles: usr/share/quaderno/sito/codemirror.js usr/share/quaderno/sito/compiler/*\n"
    "Copyright: the authors that usr/share/quaderno/sito/licenses.txt names\n"
    "License: other\n"
    " The browser edition's editor (CodeMirror and Lezer, MIT), its C compiler\n"
    " (LLVM's clang, lld and compiler-rt, Apache-2.0 with LLVM exceptions, built\n"
    " by YoWASP, ISC), binaryen (Apache-2.0) and the C library of the programs\n"
    " compiled in the page (wasi-libc: MIT, Apache-2.0 with LLVM exceptions,\n"
    " CC0-1.0, file by file), each licence in full in\n"
    " /usr/share/quaderno/sito/licenses.txt.")
endif()
configure_file(${PROJECT_SOURCE_DIR}/packaging/copyright.in ${PROJECT_BINARY_DIR}/packaging/copyright @ONLY)

set(quaderno_changelog ${PROJECT_BINARY_DIR}/packaging/changelog)
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog ${quaderno_changelog} COPYONLY)
add_custom_command(OUTPUT ${quaderno_changelog}.gz
  COMMAND ${GZIP_PROGRAM} -9nkf ${quaderno_changelog}
  DEPENDS ${quaderno_changelog}
  COMMENT "Compressing the package's changelog"
  VERBATIM)
add_custom_target(package_changelog ALL DEPENDS ${quaderno_changelog}.gz)

# Only the package installs these; `cmake --install` leaves them out.
install(FILES ${PROJECT_BINARY_DIR}/packaging/copyright ${quaderno_changelog}.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT debian EXCLUDE_FROM_ALL)

# The static programs (musl.cmake) are position-independent files
# with neither an interpreter nor a library to load, which lintian takes for
# shared libraries that lack their prerequisites; the package says so.
if(QUADERNO_MUSL)
  install(FILES packaging/lintian-overrides RENAME quaderno
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides COMPONENT debian EXCLUDE_FROM_ALL)
endif()

# One package of every component but the licence, which its copyright file
# replaces.
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENTS_ALL Unspecified debian)

set(CPACK_PACKAGE_NAME quaderno)
set(CPACK_PACKAGE_CONTACT "the quaderno authors <quaderno@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "console exercises in geometry, arithmetic and bookkeeping")
# The lines are wrapped for an 80-column terminal; those that start with a
# blank are shown as they are.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Eleven small interactive exercises for the classroom, one command each.\n"
  "Each one asks in Italian for a few numbers or a one-letter answer, prints\n"
  "a verdict or a result, and ends:\n"
  " longside     the hypotenuse of a right triangle from its two legs\n"
  " midspot      the midpoint of a segment from its two end points\n"
  " cornercheck  whether three integers can be the sides of a right triangle\n"
  " boxkind      the figure (point, segment, rectangle, solid, cube) that\n"
  "              three box measures span\n"
  " twinscan     whether four numbers hold an equal pair\n"
  " upcheck      whether four numbers are strictly increasing\n"
  " evenodd      the sum of the even numbers typed minus the sum of the odd ones\n"
  " hiddenpick   guess the hidden number from 1 to 100\n"
  " guessback    the program guesses, you answer\n"
  " flatprice    the price of an apartment from its size and the sea\n"
  " stockorder   one order against the stock of a warehouse\n"
  "\n"
  "They compute as a 16-bit PC did: 16-bit integers that wrap,\n"
  "single-precision reals rounded exactly, the same pseudo-random sequence.\n"
  "\n"
  "quaderno-check runs a student's own program for an exercise through the\n"
  "exercise's dialogues and tells, in Italian, where it differs.")
if(quaderno_sito_installed)
  string(APPEND CPACK_PACKAGE_DESCRIPTION "\n"
    "\n"
    "quaderno-sito serves the exercises' web page from this computer, with an\n"
    "editor and a C compiler that run in the browser, to its own browser or to\n"
    "a whole lab's, with no internet.")
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The dependencies come from the libraries the programs load, however they
# are linked.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
include(${CMAKE_CURRENT_LIST_DIR}/reproducible.cmake)
include(CPack)

# The package made into a scratch directory, its control fields, documents
# and file list checked, and unpacked into a scratch root; then lintian on it.
if(NOT (QUADERNO_TESTS AND QUADERNO_INSTALL_TESTS AND Python3_FOUND))
  return()
endif()
find_program(DPKG_SHLIBDEPS_PROGRAM dpkg-shlibdeps)
find_program(LINTIAN_PROGRAM lintian)
if(NOT DPKG_SHLIBDEPS_PROGRAM)
  add_install_unavailable(install.package dpkg-dev)
  add_install_unavailable(install.lintian "dpkg-dev and lintian")
  return()
endif()

set(quaderno_package_scratch ${quaderno_install_scratch}/package)
add_test(NAME install.package
  COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/packaging/install_test.py ${quaderno_installed_site}
          package ${PROJECT_BINARY_DIR} ${quaderno_package_scratch} ${PROJECT_VERSION} ${quaderno_commands})
set_tests_properties(install.package PROPERTIES LABELS install FIXTURES_SETUP package)
add_installed_transcripts(package package ${quaderno_package_scratch}/root/usr/${CMAKE_INSTALL_BINDIR})
add_installed_sito(package package ${quaderno_package_scratch}/root/usr)

# The package of this build and that of a second build in another folder
# are the same bytes.
add_test(NAME install.reproducible
  COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/packaging/reproducible_test.py
          deb ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR} ${PROJECT_BINARY_DIR}/reproducible/deb
          "${quaderno_programs}"
          -G ${CMAKE_GENERATOR} -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER} -DCMAKE_CXX_STANDARD=20
          -DCMAKE_CXX_STANDARD_REQUIRED=ON -DCMAKE_CXX_EXTENSIONS=OFF -DQUADERNO_SITE_DIR=${quaderno_site})
# A whole build of the package (with the site built here), and two packings
# of the site's 125 MB: a guard against a hang, as long as they may take
# beside the rest of the tests on two processors.
set_tests_properties(install.reproducible PROPERTIES LABELS install TIMEOUT 1800)

if(LINTIAN_PROGRAM)
  execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE quaderno_deb_arch OUTPUT_STRIP_TRAILING_WHITESPACE)
  add_test(NAME install.lintian
    COMMAND ${LINTIAN_PROGRAM} --fail-on error,warning --info ${quaderno_package_scratch}/quaderno_${PROJECT_VERSION}_${quaderno_deb_arch}.deb)
  set_tests_properties(install.lintian PROPERTIES LABELS install FIXTURES_REQUIRED package)
else()
  add_install_unavailable(install.lintian lintian)
endif()
