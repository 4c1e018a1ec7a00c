# The Windows build's release archive: `cpack` (or
# `cmake --workflow --preset windows`) packs the eleven .exe files, each
# standing alone (linking.cmake), and quaderno-check.exe, with a note on how
# to run them into quaderno-<version>-windows-x64.zip.

get_property(console_programs GLOBAL PROPERTY console_program_names)
install(TARGETS ${console_programs} quaderno-check RUNTIME DESTINATION .)
# Line ends as Notepad expects them.
configure_file(${PROJECT_SOURCE_DIR}/windows/README.txt ${PROJECT_BINARY_DIR}/README.txt NEWLINE_STYLE CRLF)
install(FILES ${PROJECT_BINARY_DIR}/README.txt DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_FILE_NAME "${PROJECT_NAME}-${PROJECT_VERSION}-windows-x64")
set(CPACK_STRIP_FILES ON)
include(CPack)
