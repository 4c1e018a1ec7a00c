# add_console_program(<name> DOS|WINDOW)
#
# Builds <name>/main.cpp into build/bin/<name>, linked with the console
# runtime and, for a WINDOW program, with the text window. Registers the
# program's transcript test, <name>/transcript_test.cpp, so that no program
# exists without its table of cases. Every program also joins
# console_programs, whose `program_files` lists them for the tests that run
# them all, and its transcript test joins transcript_tests, which builds the
# tables alone (the debug and distro presets).
add_custom_target(console_programs)
add_custom_target(transcript_tests)
include(${CMAKE_CURRENT_LIST_DIR}/linking.cmake)

function(add_console_program name kind)
  add_executable(${name} ${name}/main.cpp)
  target_link_libraries(${name} PRIVATE console console_warnings console_codegen)
  if(kind STREQUAL "WINDOW")
    target_link_libraries(${name} PRIVATE console_window)
  elseif(NOT kind STREQUAL "DOS")
    message(FATAL_ERROR "add_console_program: ${name} must be DOS or WINDOW")
  endif()
  target_link_libraries(${name} PRIVATE console_linking)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
  add_dependencies(console_programs ${name})
  set_property(GLOBAL APPEND PROPERTY console_program_names ${name})
  set_property(TARGET console_programs APPEND PROPERTY program_files "$<TARGET_FILE:${name}>")

  if(QUADERNO_TESTS)
    add_executable(${name}_transcript_test ${name}/transcript_test.cpp)
    target_link_libraries(${name}_transcript_test PRIVATE transcript console_warnings GTest::gtest_main)
    target_compile_definitions(${name}_transcript_test PRIVATE PROGRAM_PATH="$<TARGET_FILE:${name}>")
    add_dependencies(${name}_transcript_test ${name})
    add_dependencies(transcript_tests ${name}_transcript_test)
    gtest_discover_tests(${name}_transcript_test TEST_PREFIX "transcript." DISCOVERY_MODE PRE_TEST)
  endif()
endfunction()
