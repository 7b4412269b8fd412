# SPDX-License-Identifier: MIT
# Read by cpack when it runs: the package's Maintainer comes from the packager's environment then
# (DebianMaintainer.cmake), unless the build was given one (PSXPAD_MAINTAINER).
if(CPACK_GENERATOR STREQUAL "DEB" AND CPACK_PSXPAD_MAINTAINER STREQUAL "")
    include(${CPACK_PSXPAD_SOURCE_DIR}/cmake/DebianMaintainer.cmake)
    psxpad_debian_maintainer(CPACK_DEBIAN_PACKAGE_MAINTAINER)
    set(CPACK_PACKAGE_CONTACT "${CPACK_DEBIAN_PACKAGE_MAINTAINER}")
endif()
