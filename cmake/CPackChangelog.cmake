# SPDX-License-Identifier: MIT
# Run by cpack once the package's files are staged: the changelog's trailers name the packager,
# found when cpack runs as the Maintainer field is (CPackProjectConfig.cmake), unless the build
# was given one, which its own changelog carries already.
if(NOT CPACK_GENERATOR STREQUAL "DEB" OR NOT CPACK_PSXPAD_MAINTAINER STREQUAL "")
    return()
endif()
set(changelog ${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/share/doc/${CPACK_PACKAGE_NAME}/changelog)
if(NOT EXISTS ${changelog}.gz)
    message(FATAL_ERROR "no changelog.gz staged at ${changelog}.gz")
endif()
include(${CPACK_PSXPAD_SOURCE_DIR}/cmake/DebianMaintainer.cmake)
psxpad_debian_maintainer(MAINTAINER)
set(INPUT ${CPACK_PSXPAD_SOURCE_DIR}/CHANGELOG.md)
set(OUTPUT ${changelog})
set(PACKAGE ${CPACK_PACKAGE_NAME})
include(${CPACK_PSXPAD_SOURCE_DIR}/cmake/DebianChangelog.cmake)
execute_process(COMMAND gzip -9nf ${changelog} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "gzip could not compress ${changelog}")
endif()
