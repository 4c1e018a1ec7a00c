# What makes two builds of one commit pack the same bytes, for the Debian
# package and the Windows archive alike; include it before CPack. cpack
# dates everything it packs, and what the tools it runs write, by the last
# commit (packaging/source_date.cmake), sets the staged directories' modes
# and rewrites the package made (packaging/reproducible_package.cmake).
find_package(Python3 COMPONENTS Interpreter)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/packaging/source_date.cmake)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/reproducible_package.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/reproducible_package.cmake)
set(CPACK_QUADERNO_PYTHON ${Python3_EXECUTABLE})
set(CPACK_QUADERNO_SOURCE_DIR ${PROJECT_SOURCE_DIR})
