# Read by cpack before it packs (CPACK_PROJECT_CONFIG_FILE): every time that
# it and the tools it runs write into a package (a file's date, a Windows
# program's header once stripped) is SOURCE_DATE_EPOCH, by default the last
# commit's time (packaging/source_date.py), so that two builds of one commit
# pack the same bytes.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  if(NOT CPACK_QUADERNO_PYTHON)
    message(WARNING "Without Python 3 the package is dated now, not by its last commit")
    return()
  endif()
  execute_process(
    COMMAND ${CPACK_QUADERNO_PYTHON} ${CPACK_QUADERNO_SOURCE_DIR}/packaging/source_date.py ${CPACK_QUADERNO_SOURCE_DIR}
    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE
    COMMAND_ERROR_IS_FATAL ANY)
  set(ENV{SOURCE_DATE_EPOCH} ${epoch})
endif()
