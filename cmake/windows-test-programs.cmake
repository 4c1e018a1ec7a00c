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

# Unoptimised, as a student builds them: void main leaves its last call's -1.
enable_language(C)
foreach(habit IN ITEMS plain fflush_stdin pause getch void_main crashes floods allocates starts_processes
                       leaves_a_child no_fflush slow_start)
  add_executable(windows_habits_${habit} check/tests/fixtures/windows_habits.c)
  string(TOUPPER ${habit} macro)
  target_compile_definitions(windows_habits_${habit} PRIVATE ${macro})
  target_compile_options(windows_habits_${habit} PRIVATE -O0 -w)
  # Standing alone, the stack protector's runtime included.
  target_link_options(windows_habits_${habit} PRIVATE -static)
  set_target_properties(windows_habits_${habit} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/test-bin)
endforeach()

# longside as a student writes it on Windows, ending with system("pause"),
# for quaderno-check.exe's own test.
add_executable(longside_pause_system check/tests/fixtures/longside.c)
target_compile_definitions(longside_pause_system PRIVATE PAUSE_SYSTEM)
target_compile_options(longside_pause_system PRIVATE -O0 -w)
# It stands alone, as a student's program built by Dev-C++ does.
target_link_options(longside_pause_system PRIVATE -static)
set_target_properties(longside_pause_system PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/test-bin)
