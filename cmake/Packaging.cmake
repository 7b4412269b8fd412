# SPDX-License-Identifier: MIT
# The files a Debian package carries besides the programs (copyright, changelog), and the CPack
# settings that make psxpad_<version>_<arch>.deb from `cmake --install`'s tree: `cpack -G DEB`.
#
# CPack rather than a debian/ folder: the package is built from the same install rules that
# `cmake --install` and the end-to-end test use, by the tools that build the rest, in the build
# folder, without debhelper or a second description of the files. A distribution that packages
# psxpad writes its own debian/ folder around plain cmake; nothing here stands in its way.

# Nothing here invents an address: the Maintainer is whoever builds the package, found as Debian's
# tools find it (DEBFULLNAME and DEBEMAIL, or the builder's user@host: DebianMaintainer.cmake)
# when cpack runs, unless the build is given one ("Name <mail>"); the project's web page
# (PSXPAD_HOMEPAGE, assets/CMakeLists.txt) is written only where one is given.
# Build folders configured before keep the defaults that used to be written into the cache.
if(PSXPAD_MAINTAINER STREQUAL "The psxpad developers <psxpad@example.org>" OR
   PSXPAD_MAINTAINER STREQUAL "${PROJECT_NAME}")
    unset(PSXPAD_MAINTAINER CACHE)
endif()
set(PSXPAD_MAINTAINER "" CACHE STRING
    "The Maintainer of the Debian package and its changelog, \"Name <mail>\"; empty: from DEBFULLNAME and DEBEMAIL, or the builder's user@host")
include(${PROJECT_SOURCE_DIR}/cmake/DebianMaintainer.cmake)
if(PSXPAD_MAINTAINER STREQUAL "")
    psxpad_debian_maintainer(psxpad_maintainer)
else()
    set(psxpad_maintainer "${PSXPAD_MAINTAINER}")
endif()
# The changelog is made again when the builder's name or address changes.
file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/packaging/maintainer
    CONTENT "${psxpad_maintainer}\n" @ONLY)

find_program(GZIP_EXECUTABLE gzip REQUIRED)
set(psxpad_doc_dir ${CMAKE_INSTALL_DATADIR}/doc/${PROJECT_NAME})

# Debian's machine-readable copyright format, from the licence text itself.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE psxpad_license)
string(REGEX REPLACE "\n$" "" psxpad_license "${psxpad_license}")
string(REGEX REPLACE "\n\n" "\n.\n" psxpad_license "${psxpad_license}")
string(REGEX REPLACE "\n" "\n " psxpad_license "${psxpad_license}")
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/packaging/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ${PROJECT_NAME}

Files: *
Copyright: 2026 The psxpad developers
License: MIT

License: MIT
 ${psxpad_license}
")
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/packaging/copyright DESTINATION ${psxpad_doc_dir})

# A native package's changelog, in Debian's format, made from CHANGELOG.md and compressed the
# way Debian wants it: no name or time stamp in the gzip header.
set(psxpad_changelog ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog)
add_custom_command(
    OUTPUT ${psxpad_changelog}.gz
    COMMAND ${CMAKE_COMMAND} -DINPUT=${PROJECT_SOURCE_DIR}/CHANGELOG.md -DOUTPUT=${psxpad_changelog}
            -DPACKAGE=${PROJECT_NAME} -DMAINTAINER=${psxpad_maintainer}
            -P ${PROJECT_SOURCE_DIR}/cmake/DebianChangelog.cmake
    COMMAND ${GZIP_EXECUTABLE} -9nf ${psxpad_changelog}
    DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_SOURCE_DIR}/cmake/DebianChangelog.cmake
            ${CMAKE_CURRENT_BINARY_DIR}/packaging/maintainer
    VERBATIM)
add_custom_target(psxpad_changelog ALL DEPENDS ${psxpad_changelog}.gz)
install(FILES ${psxpad_changelog}.gz DESTINATION ${psxpad_doc_dir})

# Where the build includes the adapter's firmware, lintian is told why an AVR program may sit in
# an amd64 package.
if(TARGET psxpad_adapter_firmware)
    install(FILES ${PROJECT_SOURCE_DIR}/cmake/lintian-overrides-firmware
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME ${PROJECT_NAME})
endif()

set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VENDOR "The psxpad developers")
set(CPACK_PACKAGE_CONTACT "${psxpad_maintainer}")
set(CPACK_PSXPAD_MAINTAINER "${PSXPAD_MAINTAINER}")
set(CPACK_PSXPAD_SOURCE_DIR "${PROJECT_SOURCE_DIR}")
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/CPackProjectConfig.cmake)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/CPackChangelog.cmake)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "PlayStation 2 style controller tester for serial adapters")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_INSTALL_DIRECTORY ${PSXPAD_PACKAGE_PREFIX})
set(CPACK_PACKAGING_INSTALL_PREFIX ${PSXPAD_PACKAGE_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(PSXPAD_HOMEPAGE)
    set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${PSXPAD_HOMEPAGE}")
endif()
# Qt picks Wayland first where a compositor runs, and needs its plugin there; the libraries the
# programs link come from dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-wayland")
# The windows are laid out for a sans with the metrics of the old UI font; without it they fall
# back to another sans and still work.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation")
# The synopsis line comes from CPACK_PACKAGE_DESCRIPTION_SUMMARY; this is the long part. It
# names every program the package installs.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"psxpad polls a gamepad through an adapter on a serial port and shows every
answer live on a window drawn like the controller: the buttons as shapes
that turn red when their bit is set, the four stick axes, the controller's
ID and status bytes and the raw 8-byte answer, at a poll rate between 100
and 500 ms.
.
With psxpad's own adapter, a pad window opens beside it and shows the whole
DualShock 2: the pressure of each of the 12 pressure-sensitive buttons with
the lightest and the hardest press read, both rumble motors to switch and
set, each stick's reach round its gate with its centre and noise at rest,
the pad's kind and mode (digital, analog, pressure on or off), and the bus's
counts of missing ACKs and pads lost: what a repairer needs to find a worn
contact, a weak motor or a loose wire.
.
psxpad-cli polls the same way without windows, on a bench, in a firmware's
continuous integration or over SSH: one line or JSON object per answer, the
pressures, the motors and a sweep of the bus clocks with psxpad's adapter,
and a summary of unanswered polls and answer times, with exit codes for
scripts. Both take a pad through a guided test of every button, pressure
button, stick, motor and bus clock, and write a repair report as JSON, HTML
and PDF (psxpad-report makes the PDF for psxpad-cli).
.
psxpad-sim, a simulated controller on a pseudo-terminal, stands in for the
hardware and can play a misbehaving adapter.")
if(TARGET psxpad_adapter_firmware)
    string(APPEND CPACK_DEBIAN_PACKAGE_DESCRIPTION "
.
The adapter's firmware for an ATmega328P board (Arduino Uno, Nano or Pro
Mini) comes along, ready to flash, with the same firmware as an Arduino
sketch for the Arduino IDE.")
endif()
if(TARGET psxpad-adapter-sim)
    string(APPEND CPACK_DEBIAN_PACKAGE_DESCRIPTION "
psxpad-adapter-sim runs that firmware on a simulated ATmega328P with a
controller on its bus, on a port of its own.")
endif()
string(APPEND CPACK_DEBIAN_PACKAGE_DESCRIPTION "
.
The README (with the windows' Hungarian texts in English), the adapter's
guide with its wiring picture and the adapter's protocol are in
${PSXPAD_PACKAGE_PREFIX}/share/doc/${PROJECT_NAME}.")
include(CPack)
