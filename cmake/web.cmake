# The WebAssembly edition, tested from the native test build: built by its
# own preset (`web`) into <build>/web (site.cmake), every program's table of
# cases run against its .wasm under Node.js (web/node/node-host.js), and the page
# driven in headless Chromium (web/tests, label `browser`).

# The page's pure modules under Node.js's test runner (web/tests/unit), which
# needs Node.js alone.
find_program(WEB_NODE node)
if(WEB_NODE)
  add_test(NAME web.unit COMMAND ${WEB_NODE} --test ${PROJECT_SOURCE_DIR}/web/tests/unit)
  set_tests_properties(web.unit PROPERTIES LABELS web)
endif()

# The site is built by site.cmake, which says what it lacks where it cannot.
if(NOT quaderno_site OR QUADERNO_SITE_DIR)
  if(NOT web_missing)
    set(web_missing "${web_packages}")
  endif()
  add_edition_unavailable(web "${web_missing}")
  add_edition_unavailable(browser "${web_missing}, chromium (then npm ci in web/)")
  return()
endif()

add_edition_tests(web ${PROJECT_SOURCE_DIR}/web/node/node-host.js ${PROJECT_BINARY_DIR}/web/site/bin .wasm)

# The checker's table of verdicts, built for WebAssembly, run under Node.js's WASI.
add_test(NAME web.check.verdicts
  COMMAND ${WEB_NODE} --no-warnings ${PROJECT_SOURCE_DIR}/check/tests/run_wasi.mjs ${PROJECT_BINARY_DIR}/web/check/verdicts_test.wasm)
set_tests_properties(web.check.verdicts PROPERTIES LABELS web)

# The page's checker (checker.wasm, driven by web/checker/checker.js) under
# Node.js, on the reference programs made to start slowly and pause at the
# end, many times over: every check must end with its report.
add_test(NAME web.checker COMMAND ${WEB_NODE} ${PROJECT_SOURCE_DIR}/web/tests/checker.test.js)
set_tests_properties(web.checker PROPERTIES
  LABELS web TIMEOUT 300 ENVIRONMENT "QUADERNO_SITE=${PROJECT_BINARY_DIR}/web/site")

# What the Node.js host answers for the program: a reader that goes away, and
# an output that cannot be written.
edition_environment(web_robustness ${PROJECT_SOURCE_DIR}/web/node/node-host.js ${PROJECT_BINARY_DIR}/web/site/bin .wasm)
gtest_discover_tests(robustness_test TEST_PREFIX "web.robustness."
  TEST_FILTER "*reader_of_the_output*:*output_that_cannot*:*output_failing*"
  PROPERTIES LABELS web ENVIRONMENT ${web_robustness} DISCOVERY_MODE PRE_TEST)

# The browser tests skip themselves, saying what to install, when Chromium or
# web/node_modules (npm ci) is missing.
# browser.page: the dialogues typed in a window; browser.classroom:
# accessibility, layout on a laptop and a phone, offline use, links;
# browser.editor: a student's own program written, compiled and run;
# browser.habits: the same written as Italian classes write it (pause, conio.h,
# C++), beside quaderno-check's verdict on the command line; browser.guide:
# the guide's pages, from the header, offline, on a laptop and a phone;
# browser.class: a class checked at once, beside quaderno-check --classe.
find_program(WEB_CHROMIUM chromium)
foreach(suite IN ITEMS page classroom editor habits guide class)
  add_test(NAME browser.${suite} COMMAND ${WEB_NODE} ${PROJECT_SOURCE_DIR}/web/tests/${suite}.test.js)
  # One Chromium at a time: their time budgets assume the machine is theirs.
  set_tests_properties(browser.${suite} PROPERTIES
    LABELS browser
    RESOURCE_LOCK chromium
    SKIP_RETURN_CODE 77
    TIMEOUT 300
    ENVIRONMENT "QUADERNO_SITE=${PROJECT_BINARY_DIR}/web/site;QUADERNO_CHROMIUM=${WEB_CHROMIUM};QUADERNO_ARTEFACTS=${PROJECT_BINARY_DIR}/web/artefacts;QUADERNO_CHECK=$<TARGET_FILE:quaderno-check>")
endforeach()
# The editor's suite checks a program twenty times in a row, some minutes on a busy machine.
set_tests_properties(browser.editor PROPERTIES TIMEOUT 900)
# Two classes compiled and checked, one with a program that loops.
set_tests_properties(browser.class PROPERTIES TIMEOUT 600)
