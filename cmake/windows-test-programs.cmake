# What the Windows tests under Wine (windows.cmake) run besides the programs,
# built by the Windows build into test-bin/ when QUADERNO_WINDOWS_TEST_PROGRAMS
# is on:
#   console_keys.exe            puts key presses into the console's input and
#                               runs a program on that console
#   message_pipe.exe            runs a program on a message-mode pipe
#   flatprice_aborted_read.exe  flatprice whose first console read ends as
#                               Ctrl+C ends one on Windows, which Wine never
#                               does (testing/aborted_read.cpp)
#   session_probe.exe           talks to a program through quaderno-check's
#                               sessions (check/tests/session_probe.cpp)
#   windows_habits_<habit>.exe  a student's sum in C with one habit of Windows
#                               programs each (check/tests/fixtures/windows_habits.c)
#   longside_pause_system.exe, twinscan_clears_and_pauses.exe
#                               longside and twinscan as students write them
#                               on Windows, for quaderno-check.exe's tests
#   mingw/gcc.exe, mingw/g++.exe
#                               MinGW's compilers as Dev-C++ installs them, for
#                               quaderno-check.exe under Wine: Debian's cross
#                               compilers run through Wine (testing/wine_compiler.cpp)
foreach(helper IN ITEMS console_keys message_pipe)
  add_executable(${helper} testing/${helper}.cpp)
  target_link_libraries(${helper} PRIVATE console_warnings console_linking)
endforeach()

add_executable(flatprice_aborted_read business/flatprice/main.cpp testing/aborted_read.cpp)
target_link_libraries(flatprice_aborted_read PRIVATE
  console console_window console_warnings console_codegen console_linking)

set_target_properties(console_keys message_pipe flatprice_aborted_read PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/test-bin)

foreach(driver IN ITEMS c cxx)
  add_executable(wine_${driver}_compiler testing/wine_compiler.cpp)
  target_link_libraries(wine_${driver}_compiler PRIVATE console_warnings console_linking shell32)
  set_target_properties(wine_${driver}_compiler PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/test-bin/mingw)
endforeach()
target_compile_definitions(wine_c_compiler PRIVATE COMPILER="${CMAKE_C_COMPILER}")
target_compile_definitions(wine_cxx_compiler PRIVATE COMPILER="${CMAKE_CXX_COMPILER}")
set_target_properties(wine_c_compiler PROPERTIES OUTPUT_NAME gcc)
set_target_properties(wine_cxx_compiler PROPERTIES OUTPUT_NAME g++)

add_executable(session_probe check/tests/session_probe.cpp)
target_link_libraries(session_probe PRIVATE check_os console_warnings console_linking)
set_target_properties(session_probe PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/test-bin)

# student_program(<name> <fixture source> <macro>...)
#
# A program of check/tests/fixtures with the macros defined, built as a
# student's IDE builds it: unoptimised (void main leaves its last call's -1),
# standing alone, the stack protector's runtime included.
function(student_program name source)
  add_executable(${name} check/tests/fixtures/${source})
  target_compile_definitions(${name} PRIVATE ${ARGN})
  target_compile_options(${name} PRIVATE -O0 -w)
  target_link_options(${name} PRIVATE -static)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/test-bin)
endfunction()

enable_language(C)
foreach(habit IN ITEMS plain fflush_stdin pause getch void_main crashes floods allocates starts_processes
                       leaves_a_child no_fflush slow_start)
  string(TOUPPER ${habit} macro)
  student_program(windows_habits_${habit} windows_habits.c ${macro})
endforeach()

# longside ending with system("pause"), and twinscan clearing the screen
# first too, as Dev-C++ teaches.
student_program(longside_pause_system longside.c PAUSE_SYSTEM)
student_program(twinscan_clears_and_pauses twinscan.c CLEARS_SCREEN PAUSE_SYSTEM)
