# What the Windows tests under Wine (windows.cmake) run besides the programs,
# built by the Windows build into test-bin/ when QUADERNO_WINDOWS_TEST_PROGRAMS
# is on:
#   console_keys.exe            puts key presses into the console's input and
#                               runs a program on that console
#   message_pipe.exe            runs a program on a message-mode pipe
#   flatprice_aborted_read.exe  flatprice whose first console read ends as
#                               Ctrl+C ends one on Windows, which Wine never
#                               does (testing/aborted_read.cpp)
foreach(helper IN ITEMS console_keys message_pipe)
  add_executable(${helper} testing/${helper}.cpp)
  target_link_libraries(${helper} PRIVATE console_warnings console_linking)
endforeach()

add_executable(flatprice_aborted_read business/flatprice/main.cpp testing/aborted_read.cpp)
target_link_libraries(flatprice_aborted_read PRIVATE
  console console_window console_warnings console_codegen console_linking)

set_target_properties(console_keys message_pipe flatprice_aborted_read PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/test-bin)
