# Installing the native programs: `cmake --install <build> --prefix <dir>`
# puts the programs, quaderno-check and quaderno-sito in <dir>/bin, their
# manual pages, compressed, in <dir>/share/man/man1, the site quaderno-sito
# serves in <dir>/share/quaderno/sito with its entry in the desktop's menu and
# its icon, and the README and the licence in <dir>/share/doc/quaderno.
# Nothing else is installed: tests, benchmarks and fuzz targets have no
# install rule. Include it after the programs are defined.
include(GNUInstallDirs)

# Directories made by an installation are 0755 whatever the umask, as a
# package expects.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

find_program(GZIP_PROGRAM gzip REQUIRED)
get_property(quaderno_programs GLOBAL PROPERTY console_program_names)
# What is installed in bin, each with its manual page; quaderno-sito where
# it and the site it serves are built.
set(quaderno_commands ${quaderno_programs} quaderno-check)
set(quaderno_sito_installed FALSE)
if(TARGET quaderno-sito AND quaderno_site)
  set(quaderno_sito_installed TRUE)
  list(APPEND quaderno_commands quaderno-sito)
  install(DIRECTORY ${quaderno_site}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/quaderno/sito)
  install(FILES server/quaderno-sito.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES web/page/favicon.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME quaderno.svg)
else()
  message(STATUS "quaderno-sito is not installed: it, or the site it serves, is not built")
endif()

# add_manual_page(<page in man/> <list>)
#
# Each page takes the project's version from here, and is compressed the way
# Debian wants it: at the highest level, with no name or time stamp; the
# compressed page is appended to <list>.
function(add_manual_page page list)
  set(configured ${PROJECT_BINARY_DIR}/man/${page})
  configure_file(${PROJECT_SOURCE_DIR}/man/${page} ${configured} @ONLY)
  add_custom_command(OUTPUT ${configured}.gz
    COMMAND ${GZIP_PROGRAM} -9nkf ${configured}
    DEPENDS ${configured}
    COMMENT "Compressing the manual page ${page}"
    VERBATIM)
  set(${list} ${${list}} ${configured}.gz PARENT_SCOPE)
endfunction()

set(quaderno_pages "")
foreach(name IN LISTS quaderno_commands)
  add_manual_page(${name}.1 quaderno_pages)
endforeach()
# The pages in Italian (man/it/), of the commands that have one, in
# <dir>/share/man/it/man1, where `man -L it` finds them; a page added to the
# folder configures the build again.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/man/it)
set(quaderno_italian_commands "")
set(quaderno_italian_pages "")
foreach(name IN LISTS quaderno_commands)
  if(EXISTS ${PROJECT_SOURCE_DIR}/man/it/${name}.1)
    list(APPEND quaderno_italian_commands ${name})
    add_manual_page(it/${name}.1 quaderno_italian_pages)
  endif()
endforeach()
add_custom_target(manual_pages ALL DEPENDS ${quaderno_pages} ${quaderno_italian_pages})

install(TARGETS ${quaderno_commands} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${quaderno_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${quaderno_italian_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/it/man1)
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The package carries the licence as its copyright file instead.
install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT licence)

# The tests of what is installed, labelled `install`: the pages against the
# programs, then an installation into a scratch prefix and the package
# unpacked into a scratch root (packaging.cmake), each with every program's
# table of cases run against the installed files. A test whose tools are
# missing is reported as skipped, with what to install.
option(QUADERNO_INSTALL_TESTS "Test the installation, the Debian package and the manual pages" ON)
if(NOT (QUADERNO_TESTS AND QUADERNO_INSTALL_TESTS))
  return()
endif()

# add_install_unavailable(<test> <what to install>)
function(add_install_unavailable test needs)
  add_test(NAME ${test} COMMAND sh -c "echo 'not tested: install ${needs}'; exit 77")
  set_tests_properties(${test} PROPERTIES SKIP_RETURN_CODE 77 LABELS install)
endfunction()

# add_installed_transcripts(<edition> <fixture> <program dir>)
#
# Runs each program's whole table of cases, as <edition>.transcript.<name>,
# against <program dir>/<name>, once the fixture has put it there.
function(add_installed_transcripts edition fixture program_dir)
  edition_environment(environment "" ${program_dir} "")
  foreach(name IN LISTS quaderno_programs)
    add_test(NAME ${edition}.transcript.${name} COMMAND ${name}_transcript_test)
    set_tests_properties(${edition}.transcript.${name} PROPERTIES
      LABELS install FIXTURES_REQUIRED ${fixture}
      ENVIRONMENT ${environment})
  endforeach()
endfunction()

find_package(Python3 COMPONENTS Interpreter)
find_program(GROFF_PROGRAM groff)
if(NOT Python3_FOUND)
  add_install_unavailable(install.unavailable python3)
  return()
endif()

set(quaderno_install_scratch ${PROJECT_BINARY_DIR}/install-test)
set(quaderno_installed_site "")
if(quaderno_sito_installed)
  set(quaderno_installed_site --site ${quaderno_site})
endif()
add_test(NAME install.prefix
  COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/packaging/install_test.py ${quaderno_installed_site}
          prefix ${PROJECT_BINARY_DIR} ${quaderno_install_scratch}/prefix ${quaderno_commands})
set_tests_properties(install.prefix PROPERTIES LABELS install FIXTURES_SETUP installed_prefix)
add_installed_transcripts(installed installed_prefix ${quaderno_install_scratch}/prefix/${CMAKE_INSTALL_BINDIR})
# The installed checker passes an installed program.
add_test(NAME installed.check.boxkind
  COMMAND ${quaderno_install_scratch}/prefix/${CMAKE_INSTALL_BINDIR}/quaderno-check
          boxkind ${quaderno_install_scratch}/prefix/${CMAKE_INSTALL_BINDIR}/boxkind)
set_tests_properties(installed.check.boxkind PROPERTIES LABELS install FIXTURES_REQUIRED installed_prefix)

# add_installed_sito(<edition> <fixture> <root>)
#
# The installed quaderno-sito finds the site installed beside it, and
# serves it, as <edition>.sito.
function(add_installed_sito edition fixture root)
  if(quaderno_sito_installed)
    add_test(NAME ${edition}.sito
      COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/server/tests/requests_test.py
              --installed ${root}/${CMAKE_INSTALL_DATADIR}/quaderno/sito ${root}/${CMAKE_INSTALL_BINDIR}/quaderno-sito)
    set_tests_properties(${edition}.sito PROPERTIES LABELS install FIXTURES_REQUIRED ${fixture})
  endif()
endfunction()
add_installed_sito(installed installed_prefix ${quaderno_install_scratch}/prefix)

if(GROFF_PROGRAM)
  list(TRANSFORM quaderno_commands PREPEND ${PROJECT_BINARY_DIR}/man/ OUTPUT_VARIABLE quaderno_page_files)
  list(TRANSFORM quaderno_page_files APPEND .1)
  set(quaderno_command_dirs "${PROJECT_BINARY_DIR}/bin:$<TARGET_FILE_DIR:quaderno-check>")
  if(quaderno_sito_installed)
    string(APPEND quaderno_command_dirs ":$<TARGET_FILE_DIR:quaderno-sito>")
  endif()
  add_test(NAME install.manual_pages
    COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/man/pages_test.py
            "${quaderno_command_dirs}" ${quaderno_page_files})
  set_tests_properties(install.manual_pages PROPERTIES LABELS install)
  # The pages in Italian, their examples run with the programs' folder and
  # their commands' on the PATH.
  list(TRANSFORM quaderno_italian_commands PREPEND ${PROJECT_BINARY_DIR}/man/it/ OUTPUT_VARIABLE quaderno_page_files)
  list(TRANSFORM quaderno_page_files APPEND .1)
  list(TRANSFORM quaderno_italian_commands REPLACE "(.+)" "$<TARGET_FILE_DIR:\\1>" OUTPUT_VARIABLE quaderno_italian_dirs)
  list(JOIN quaderno_italian_dirs ":" quaderno_italian_dirs)
  add_test(NAME install.manual_pages_it
    COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/man/pages_test.py --it
            "${PROJECT_BINARY_DIR}/bin:${quaderno_italian_dirs}" ${quaderno_page_files})
  set_tests_properties(install.manual_pages_it PROPERTIES LABELS install)
else()
  add_install_unavailable(install.manual_pages groff-base)
endif()
