# The Windows build's programs and release archive. Each .exe carries the
# notebook icon of the page, a manifest and its version, and `cpack` (or
# `cmake --workflow --preset windows`) packs the eleven, each standing alone
# (linking.cmake), quaderno-check.exe, and quaderno-sito.exe with the site it
# serves, with the students' text in Italian and a short one in English into
# quaderno-<version>-windows-x64.zip, the same bytes on every build of a
# commit.

get_property(console_programs GLOBAL PROPERTY console_program_names)
find_package(Python3 COMPONENTS Interpreter REQUIRED)
include(${CMAKE_CURRENT_LIST_DIR}/windows-icon.cmake)

# Each program's description is its line in the students' text, and the
# copyright that of the licence.
file(STRINGS ${PROJECT_SOURCE_DIR}/windows/LEGGIMI.txt exercise_lines ENCODING UTF-8 REGEX "^  [a-z]+\\.exe  ")
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE copyright REGEX "^Copyright ")
set(icon ${quaderno_icon})
set(manifest ${PROJECT_SOURCE_DIR}/windows/quaderno.manifest)
foreach(name IN LISTS console_programs)
  set(line ${exercise_lines})
  list(FILTER line INCLUDE REGEX "^  ${name}\\.exe  ")
  if(NOT line)
    message(FATAL_ERROR "windows/LEGGIMI.txt does not say what ${name}.exe does")
  endif()
  string(REGEX REPLACE "^  ${name}\\.exe +" "" description "${line}")
  # Capitalised, as Windows shows it alone.
  string(SUBSTRING "${description}" 0 1 initial)
  string(SUBSTRING "${description}" 1 -1 rest)
  string(TOUPPER "${initial}" initial)
  set(description "${initial}${rest}")
  configure_file(${PROJECT_SOURCE_DIR}/windows/program.rc.in ${PROJECT_BINARY_DIR}/resources/${name}.rc @ONLY)
  target_sources(${name} PRIVATE ${PROJECT_BINARY_DIR}/resources/${name}.rc)
  set_source_files_properties(${PROJECT_BINARY_DIR}/resources/${name}.rc PROPERTIES
    OBJECT_DEPENDS "${quaderno_icon};${manifest}")
  add_dependencies(${name} program_icon)
endforeach()

install(TARGETS ${console_programs} quaderno-check RUNTIME DESTINATION .)

# quaderno-sito.exe, with the site it serves beside it in sito/, where it
# looks for it.
if(NOT quaderno_site)
  message(STATUS "The archive is made without quaderno-sito.exe: the browser edition's site is not built")
elseif(TARGET quaderno-sito)
  install(TARGETS quaderno-sito RUNTIME DESTINATION .)
else()
  # Built by a build of its own (sito-windows.cmake); stripped as
  # install(TARGETS) strips a program.
  install(PROGRAMS ${PROJECT_BINARY_DIR}/sito/server/quaderno-sito.exe DESTINATION .)
  install(CODE "if(CMAKE_INSTALL_DO_STRIP)
  execute_process(COMMAND \"${CMAKE_STRIP}\" \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/quaderno-sito.exe\")
endif()")
endif()
if(quaderno_site)
  install(DIRECTORY ${quaderno_site}/ DESTINATION sito)
endif()

# The texts, with line ends as Notepad expects them. LEGGIMI.txt is UTF-8
# with a byte-order mark: Notepad on Windows 7 reads UTF-8 only with it, and
# without it would read Windows-1252, right only where that is the system's
# code page, while the mark makes è and € show on every Windows.
configure_file(${PROJECT_SOURCE_DIR}/windows/README.txt ${PROJECT_BINARY_DIR}/README.txt @ONLY NEWLINE_STYLE CRLF)
file(READ ${PROJECT_SOURCE_DIR}/windows/LEGGIMI.txt leggimi)
string(ASCII 239 187 191 byte_order_mark)
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/LEGGIMI.txt CONTENT "${byte_order_mark}${leggimi}" @ONLY NEWLINE_STYLE CRLF)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/windows/LEGGIMI.txt)
install(FILES ${PROJECT_BINARY_DIR}/LEGGIMI.txt ${PROJECT_BINARY_DIR}/README.txt DESTINATION .)

# cpack packs and strips the installed files; the zip is rewritten the same
# on every build of a commit (reproducible.cmake).
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_FILE_NAME "${PROJECT_NAME}-${PROJECT_VERSION}-windows-x64")
set(CPACK_STRIP_FILES ON)
include(${CMAKE_CURRENT_LIST_DIR}/reproducible.cmake)
include(CPack)
