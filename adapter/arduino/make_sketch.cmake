# SPDX-License-Identifier: MIT
# Makes the Arduino sketch folder from the firmware's own sources, so that the repository holds
# one copy of them: SKETCH_DIR/psxpad-adapter.ino from the template, and every .c and .h of
# FIRMWARE_DIR beside it. Files the firmware no longer has are removed from the folder.
#   cmake -DFIRMWARE_DIR=... -DTEMPLATE=... -DSKETCH_DIR=... -DPSXPAD_VERSION=... -P make_sketch.cmake
cmake_minimum_required(VERSION 3.25)
foreach(variable FIRMWARE_DIR TEMPLATE SKETCH_DIR PSXPAD_VERSION)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "make_sketch.cmake needs -D${variable}=...")
    endif()
endforeach()

file(GLOB sources RELATIVE ${FIRMWARE_DIR} ${FIRMWARE_DIR}/*.c ${FIRMWARE_DIR}/*.h)
if(NOT "main.c" IN_LIST sources)
    message(FATAL_ERROR "${FIRMWARE_DIR} has no main.c: not the firmware's folder")
endif()
file(MAKE_DIRECTORY ${SKETCH_DIR})
file(GLOB old RELATIVE ${SKETCH_DIR} ${SKETCH_DIR}/*)
foreach(name IN LISTS old)
    if(NOT name IN_LIST sources AND NOT name STREQUAL "psxpad-adapter.ino")
        file(REMOVE_RECURSE ${SKETCH_DIR}/${name})
    endif()
endforeach()
foreach(name IN LISTS sources)
    # copy_if_different keeps the time stamps of unchanged files, so the IDE and arduino-builder
    # rebuild only what changed.
    file(COPY_FILE ${FIRMWARE_DIR}/${name} ${SKETCH_DIR}/${name} ONLY_IF_DIFFERENT)
endforeach()
configure_file(${TEMPLATE} ${SKETCH_DIR}/psxpad-adapter.ino @ONLY)
