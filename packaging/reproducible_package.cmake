# Run by cpack around making a package, so that two builds of one commit
# give the same bytes whatever the umask, the order, times and owners of
# the files packed. Before (CPACK_PRE_BUILD_SCRIPTS) the staged directories
# become 0755; after (CPACK_POST_BUILD_SCRIPTS), the packages are rewritten
# by packaging/reproducible_package.py.
if(NOT DEFINED CPACK_PACKAGE_FILES)
  file(CHMOD_RECURSE ${CPACK_TEMPORARY_DIRECTORY} DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  return()
endif()
if(NOT CPACK_QUADERNO_PYTHON)
  return()
endif()
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  execute_process(
    COMMAND ${CPACK_QUADERNO_PYTHON} ${CPACK_QUADERNO_SOURCE_DIR}/packaging/reproducible_package.py
            ${CPACK_QUADERNO_SOURCE_DIR} ${package}
    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
