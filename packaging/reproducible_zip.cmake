# Run by cpack once it has made a zip (CPACK_POST_BUILD_SCRIPTS): rewrites
# it so that two builds of one commit give the same bytes, whatever the
# order, times, owners and modes of the files packed
# (packaging/reproducible_zip.py).
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  execute_process(
    COMMAND ${CPACK_QUADERNO_PYTHON} ${CPACK_QUADERNO_SOURCE_DIR}/packaging/reproducible_zip.py
            ${CPACK_QUADERNO_SOURCE_DIR} ${package}
    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
