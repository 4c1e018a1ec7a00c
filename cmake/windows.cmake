# The Windows edition, tested from the native build: the programs are
# cross-built with MinGW-w64 into windows/bin, and every transcript table,
# the hostile input that can differ on Windows and the console window run
# against them under Wine, with the tests' own Windows helper programs
# (windows-test-programs.cmake) in windows/test-bin. Without MinGW-w64, Wine
# or Python 3, CTest reports the edition as skipped.

find_program(QUADERNO_MINGW_CXX NAMES x86_64-w64-mingw32-g++-win32 x86_64-w64-mingw32-g++)
find_program(QUADERNO_WINE NAMES wine)
find_program(QUADERNO_WINESERVER NAMES wineserver)
find_program(QUADERNO_MINGW_OBJDUMP NAMES x86_64-w64-mingw32-objdump)
# quaderno-check.exe's libzip is built against zlib for MinGW-w64 (cmake/libzip.cmake).
find_file(QUADERNO_MINGW_ZLIB libz.a PATHS /usr/x86_64-w64-mingw32/lib NO_DEFAULT_PATH)
# The Windows build draws the programs' icon with Python.
find_package(Python3 COMPONENTS Interpreter)
if(NOT QUADERNO_MINGW_CXX OR NOT QUADERNO_WINE OR NOT QUADERNO_WINESERVER OR NOT QUADERNO_MINGW_OBJDUMP
   OR NOT QUADERNO_MINGW_ZLIB OR NOT Python3_FOUND)
  add_edition_unavailable(windows "g++-mingw-w64-x86-64, libz-mingw-w64-dev, wine and python3")
  return()
endif()

include(ExternalProject)
# The Windows archive carries the site that this build has built already.
set(windows_site_arguments "")
if(quaderno_site)
  set(windows_site_arguments -DQUADERNO_SITE_DIR=${quaderno_site})
endif()
ExternalProject_Add(windows_programs
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${PROJECT_BINARY_DIR}/windows
  DEPENDS quaderno_site_built
  CMAKE_ARGS
    ${windows_site_arguments}
    -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/mingw-w64-x86_64.cmake
    -DCMAKE_BUILD_TYPE=Release
    -DCMAKE_CXX_STANDARD=20
    -DCMAKE_CXX_STANDARD_REQUIRED=ON
    -DCMAKE_CXX_EXTENSIONS=OFF
    -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
    -DBUILD_TESTING=OFF
    -DQUADERNO_WINDOWS_TEST_PROGRAMS=ON
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON)
set(windows_programs ${PROJECT_BINARY_DIR}/windows/bin)
set(windows_test_programs ${PROJECT_BINARY_DIR}/windows/test-bin)

# Every program, and quaderno-check, starts on Windows 7 SP1 and later: it
# imports only what Windows 7 has, and its header asks for no newer Windows.
add_test(NAME windows.imports
  COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${QUADERNO_MINGW_OBJDUMP} -DPROGRAMS=${windows_programs}
          -DALLOWED=${PROJECT_SOURCE_DIR}/testing/windows7_imports.txt
          -P ${PROJECT_SOURCE_DIR}/testing/windows_imports.cmake)
add_test(NAME windows.imports.check
  COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${QUADERNO_MINGW_OBJDUMP} -DPROGRAMS=${PROJECT_BINARY_DIR}/windows/check
          -DALLOWED=${PROJECT_SOURCE_DIR}/testing/windows7_imports.txt
          -P ${PROJECT_SOURCE_DIR}/testing/windows_imports.cmake)
add_test(NAME windows.imports.sito
  COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${QUADERNO_MINGW_OBJDUMP} -DPROGRAMS=${PROJECT_BINARY_DIR}/windows/sito/server
          -DALLOWED=${PROJECT_SOURCE_DIR}/testing/windows7_imports.txt
          -P ${PROJECT_SOURCE_DIR}/testing/windows_imports.cmake)
set_tests_properties(windows.imports windows.imports.check windows.imports.sito PROPERTIES LABELS windows)

# Every program carries its icon, manifest and version; the release archive
# of this build and that of a second build in another folder are the same
# bytes, and it holds the programs and the texts as Notepad reads them.
get_property(windows_program_names GLOBAL PROPERTY console_program_names)
add_test(NAME windows.resources
  COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/testing/windows_resources.py ${PROJECT_SOURCE_DIR}
          ${windows_programs} ${PROJECT_BINARY_DIR}/windows/quaderno.ico ${PROJECT_VERSION} ${windows_program_names})
add_test(NAME windows.reproducible
  COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/packaging/reproducible_test.py
          zip ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/windows ${PROJECT_BINARY_DIR}/reproducible/zip
          "${windows_program_names}"
          -G ${CMAKE_GENERATOR} --toolchain ${PROJECT_SOURCE_DIR}/cmake/mingw-w64-x86_64.cmake
          -DCMAKE_CXX_STANDARD=20 -DCMAKE_CXX_STANDARD_REQUIRED=ON -DCMAKE_CXX_EXTENSIONS=OFF
          ${windows_site_arguments})
set_tests_properties(windows.resources windows.reproducible PROPERTIES LABELS windows)
# A whole build of the edition, quaderno-sito's own build and
# quaderno-check.exe's libzip in it, packing the site: a guard against a
# hang, as long as it may take beside the rest of the tests on two processors.
set_tests_properties(windows.reproducible PROPERTIES TIMEOUT 1500)

# Their hardening: ASLR with high entropy, NX, the stack protector.
list(TRANSFORM windows_program_names REPLACE "(.+)" "${windows_programs}/\\1.exe" OUTPUT_VARIABLE windows_program_files)
add_test(NAME windows.hardening
  COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/testing/hardening_test.py pe ${QUADERNO_MINGW_OBJDUMP}
          ${windows_program_files} ${PROJECT_BINARY_DIR}/windows/sito/server/quaderno-sito.exe)
set_tests_properties(windows.hardening PROPERTIES LABELS windows)

# The launcher keeps Wine quiet and in a prefix of its own, which the build
# makes once, so that no test pays for it or races another to make it.
set(wine_prefix ${PROJECT_BINARY_DIR}/wine-prefix)
set(wine_program ${QUADERNO_WINE})
set(wine_launcher ${PROJECT_BINARY_DIR}/wine-launcher)
configure_file(cmake/wine-launcher.in ${wine_launcher} @ONLY
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
add_custom_command(OUTPUT ${wine_prefix}/system.reg
  COMMAND ${wine_launcher} wineboot --init
  COMMENT "Making the Wine prefix for the Windows tests")
add_custom_target(wine_prefix ALL DEPENDS ${wine_prefix}/system.reg)

# One Wine server serves the whole test run. Left to itself it would end a
# few seconds after each last program, and a program starting just then
# fails to reach it. Wine's own services start with it, away from any test's
# pipes, which they would otherwise hold open.
add_test(NAME windows.wine_server.start
  COMMAND ${CMAKE_COMMAND} -E env WINEPREFIX=${wine_prefix}
          sh -c "exec </dev/null >/dev/null 2>&1; '${QUADERNO_WINESERVER}' -k; '${QUADERNO_WINESERVER}' -p && '${wine_launcher}' wineboot")
add_test(NAME windows.wine_server.stop
  COMMAND ${CMAKE_COMMAND} -E env WINEPREFIX=${wine_prefix} ${QUADERNO_WINESERVER} -k)
set_tests_properties(windows.wine_server.start PROPERTIES FIXTURES_SETUP wine_server LABELS windows)
set_tests_properties(windows.wine_server.stop PROPERTIES FIXTURES_CLEANUP wine_server LABELS windows)

add_edition_tests(windows ${wine_launcher} ${windows_programs} .exe FIXTURES_REQUIRED wine_server)

# The hostile input whose path through the system differs on Windows: line
# ends, the end of input at each prompt, bytes a console would take for
# control keys, a closed input, a reader that goes away, an output that
# cannot be written, 100 MB lines. The rest is the same code on every
# system, and memory figures of Wine itself mean nothing.
edition_environment(windows_robustness ${wine_launcher} ${windows_programs} .exe)
gtest_discover_tests(robustness_test TEST_PREFIX "windows.robustness."
  TEST_FILTER "*input_ending_at_every_prompt*:*crlf*:*what_cannot_start*:*nul_bytes*:*no_standard_input*:*reader_of_the_output*:*output_that_cannot*:*output_failing*"
  PROPERTIES LABELS windows ENVIRONMENT ${windows_robustness} FIXTURES_REQUIRED wine_server
  DISCOVERY_MODE PRE_TEST)
gtest_discover_tests(robustness_test TEST_PREFIX "windows.robustness." TEST_FILTER "*heavy_input.*"
  PROPERTIES ENVIRONMENT ${windows_robustness} FIXTURES_REQUIRED wine_server
  TEST_LIST windows_heavy_tests DISCOVERY_MODE PRE_TEST)

# The console window through a pseudo-terminal under Wine, and what a
# console or a pipe can do on Windows that Wine's do not by themselves, with
# the helper programs.
add_executable(wine_window_test testing/wine_window_test.cpp testing/pty.cpp)
target_link_libraries(wine_window_test PRIVATE test_process console_warnings GTest::gtest_main)
target_compile_definitions(wine_window_test PRIVATE
  WINE_LAUNCHER="${wine_launcher}" WINDOWS_PROGRAMS="${windows_programs}"
  WINDOWS_TEST_PROGRAMS="${windows_test_programs}")
add_dependencies(wine_window_test windows_programs wine_prefix)
gtest_discover_tests(wine_window_test TEST_PREFIX "windows.pty."
  PROPERTIES FIXTURES_REQUIRED wine_server TEST_LIST windows_pty_tests DISCOVERY_MODE PRE_TEST)

# quaderno-check's sessions (check/src/windows/) under Wine, through
# session_probe.exe, against a student's habits on Windows.
add_executable(windows_session_test check/tests/windows_session_test.cpp)
target_link_libraries(windows_session_test PRIVATE test_process console_warnings GTest::gtest_main)
target_compile_definitions(windows_session_test PRIVATE
  WINE_LAUNCHER="${wine_launcher}" WINDOWS_TEST_PROGRAMS="${windows_test_programs}")
add_dependencies(windows_session_test windows_programs wine_prefix)
gtest_discover_tests(windows_session_test TEST_PREFIX "windows.session."
  PROPERTIES LABELS windows FIXTURES_REQUIRED wine_server DISCOVERY_MODE PRE_TEST)

# quaderno-sito.exe under Wine: it starts, serves a file with its type and
# precompressed copy, and refuses a path out of its site.
add_test(NAME windows.sito
  COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/server/tests/requests_test.py --wine ${wine_launcher}
          ${PROJECT_BINARY_DIR}/windows/sito/server/quaderno-sito.exe)
set_tests_properties(windows.sito PROPERTIES LABELS windows FIXTURES_REQUIRED wine_server)

# quaderno-check.exe under Wine, against the Windows programs and the
# students' files it compiles; a program that waits for a key takes each
# case's whole time there, longer than the tests' usual two minutes.
gtest_discover_tests(check_test TEST_PREFIX "windows.check." TEST_FILTER "windows*"
  PROPERTIES LABELS windows
             ENVIRONMENT "QUADERNO_CHECK_WINDOWS=${wine_launcher}|${PROJECT_BINARY_DIR}/windows/check/quaderno-check.exe|${windows_programs}"
             FIXTURES_REQUIRED wine_server TIMEOUT 300
  DISCOVERY_MODE PRE_TEST)
add_dependencies(check_test windows_programs wine_prefix)

# Two labels each: gtest_discover_tests cannot pass a list, so they are set
# once the tests are discovered, by a script CTest reads after the lists.
file(WRITE ${PROJECT_BINARY_DIR}/windows_labels.cmake
  "set_tests_properties(\${windows_heavy_tests} PROPERTIES LABELS \"windows;slow\")\n"
  "set_tests_properties(\${windows_pty_tests} PROPERTIES LABELS \"pty;windows\")\n")
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${PROJECT_BINARY_DIR}/windows_labels.cmake)
