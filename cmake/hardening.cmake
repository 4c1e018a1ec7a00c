# The hardening the programs are built with, as distributions build theirs
# (the tests are compiled with the same flags); testing/hardening_test.py
# checks the programs for it.
#
# - Position-independent executables, so that the system loads them at a
#   random address.
# - -fstack-protector-strong: a function with a local array or whose
#   locals' addresses are taken checks a guard before it returns.
# - Linux: full RELRO (-z relro -z now: every address resolved at start,
#   then made read-only) and a stack that is not executable. Where the C
#   library has fortified calls (glibc; musl has none), -D_FORTIFY_SOURCE=2
#   in the optimised build types, unless the flags given choose a level.
# - Windows: ASLR with high-entropy addresses and NX (data never executed);
#   the stack protector's runtime, libssp, is linked statically with the
#   rest.
# - WebAssembly has no addresses to randomise and no executable data; its
#   stack is the engine's.
if(CMAKE_SYSTEM_NAME STREQUAL "WASI")
  return()
endif()

add_compile_options(-fstack-protector-strong)

if(WIN32)
  add_link_options(-fstack-protector-strong -Wl,--dynamicbase -Wl,--high-entropy-va -Wl,--nxcompat)
else()
  # The runtime and the programs are compiled position-independent, and
  # linking.cmake links the programs as PIE: static with musl, or dynamic
  # with the system's C library.
  target_compile_options(console_codegen INTERFACE -fPIE)
  add_link_options(-Wl,-z,relro -Wl,-z,now -Wl,-z,noexecstack)
  # QUADERNO_FORTIFIED: whether calls are fortified, a generator expression.
  if(CMAKE_CXX_FLAGS MATCHES "_FORTIFY_SOURCE")
    string(REGEX MATCH "-D_FORTIFY_SOURCE=[1-9]" QUADERNO_FORTIFIED "${CMAKE_CXX_FLAGS}")
    set(QUADERNO_FORTIFIED $<BOOL:${QUADERNO_FORTIFIED}>)
  else()
    set(QUADERNO_FORTIFIED $<CONFIG:Release,RelWithDebInfo,MinSizeRel>)
    add_compile_definitions($<${QUADERNO_FORTIFIED}:_FORTIFY_SOURCE=2>)
  endif()
endif()
