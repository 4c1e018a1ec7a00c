# The warnings every target of the project is built with; conversions are
# this project's whole subject, so every implicit one is pointed out.
add_library(console_warnings INTERFACE)
target_compile_options(console_warnings INTERFACE
  -Wall -Wextra -Wshadow -Wconversion -Wsign-conversion)

# Code generation for the runtime and the programs. They need nothing from
# the C++ library at run time and nothing from the maths library (sqrt is one
# instruction without errno): at most the C library (linking.cmake).
add_library(console_codegen INTERFACE)
target_compile_options(console_codegen INTERFACE -fno-exceptions -fno-rtti -fno-math-errno)
# Paths in the programs (of assertions, of debug information) are relative
# to the source, so that a build's bytes do not depend on where it is made.
target_compile_options(console_codegen INTERFACE -ffile-prefix-map=${PROJECT_SOURCE_DIR}/=)

# Static libraries carry no dates, owners or modes, whatever the archiver's
# default, so that nothing of a build depends on when or by whom it is made.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(CMAKE_CXX_ARCHIVE_CREATE "<CMAKE_AR> qcD <TARGET> <LINK_FLAGS> <OBJECTS>")
  set(CMAKE_CXX_ARCHIVE_APPEND "<CMAKE_AR> qD <TARGET> <LINK_FLAGS> <OBJECTS>")
  set(CMAKE_CXX_ARCHIVE_FINISH "<CMAKE_RANLIB> -D <TARGET>")
endif()
