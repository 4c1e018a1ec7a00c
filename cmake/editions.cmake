# The other editions of the programs (Windows, WebAssembly), and installed
# copies, are tested with the same tables of cases as the native programs:
# the same test executables run the edition's file for each program under
# its launcher.

# edition_environment(<variable> <launcher> <program dir> <suffix>)
#
# Sets <variable> to the environment entry under which the tests run
# <program dir>/<name><suffix> under <launcher> (testing/process.cpp), or by
# itself when the launcher is "".
function(edition_environment variable launcher program_dir suffix)
  set(${variable} "QUADERNO_EDITION=${launcher}|${program_dir}|${suffix}" PARENT_SCOPE)
endfunction()

# add_edition_tests(<edition> <launcher> <program dir> <suffix> [<property> <value>]...)
#
# Registers every program's transcript table once more, as
# <edition>.transcript.*, labelled <edition>: each case runs
# <program dir>/<name><suffix> under <launcher> (testing/process.cpp). Any
# further test properties (a fixture the launcher needs) are set on each
# case. Call it after the programs are defined.
function(add_edition_tests edition launcher program_dir suffix)
  edition_environment(environment ${launcher} ${program_dir} ${suffix})
  get_property(programs GLOBAL PROPERTY console_program_names)
  foreach(name IN LISTS programs)
    gtest_discover_tests(${name}_transcript_test
      TEST_PREFIX "${edition}.transcript."
      PROPERTIES LABELS ${edition}
                 ENVIRONMENT ${environment}
                 ${ARGN}
      DISCOVERY_MODE PRE_TEST)
  endforeach()
endfunction()

# add_edition_unavailable(<edition> <what to install>)
#
# Registers <edition>.unavailable, which CTest reports as skipped with what
# to install, so that an edition whose tools are missing is never passed
# silently.
function(add_edition_unavailable edition needs)
  add_test(NAME ${edition}.unavailable
    COMMAND sh -c "echo 'the ${edition} edition is not tested: install ${needs}'; exit 77")
  set_tests_properties(${edition}.unavailable PROPERTIES SKIP_RETURN_CODE 77 LABELS ${edition})
endfunction()
