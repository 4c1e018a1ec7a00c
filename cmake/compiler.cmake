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
