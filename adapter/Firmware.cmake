# SPDX-License-Identifier: MIT
# The adapter's firmware as every package ships it: the .hex cross-built for the ATmega328P when
# avr-gcc is there (with its ELF for the simulated adapter), the Arduino sketch made from the same
# sources, and the readme that tells a user how to put either onto a board. Included by
# adapter/CMakeLists.txt, and by the Windows build, whose packages take the files from
#   PSXPAD_FIRMWARE_FILES       the .hex (when built) and README-firmware.txt
#   PSXPAD_FIRMWARE_SKETCH_DIR  the folder psxpad-adapter/ with psxpad-adapter.ino
# and depend on the targets psxpad_adapter_sketch and, when it exists, psxpad_adapter_firmware.
include(ExternalProject)

option(PSXPAD_ADAPTER_SEED_ONLY
    "Firmware answers the poll 0x31 alone, without the extended commands" OFF)
option(PSXPAD_ADAPTER_KEEP_PAD_MODE
    "Firmware leaves the pad in its own mode instead of switching it to analogue" OFF)

set(psxpad_adapter_source ${CMAKE_CURRENT_LIST_DIR})
set(psxpad_adapter_binary ${PROJECT_BINARY_DIR}/adapter)
if(WIN32)
    set(psxpad_firmware_destination firmware)
else()
    set(psxpad_firmware_destination ${CMAKE_INSTALL_DATADIR}/psxpad)
endif()

# The sketch: the firmware's .c and .h files, whatever they are, beside a .ino that only explains.
# The glob is read again at every build, so a file added to the firmware joins the sketch.
set(PSXPAD_FIRMWARE_SKETCH_DIR ${psxpad_adapter_binary}/psxpad-adapter)
file(GLOB psxpad_firmware_sources CONFIGURE_DEPENDS
    ${psxpad_adapter_source}/firmware/*.c ${psxpad_adapter_source}/firmware/*.h)
set(psxpad_sketch_ino ${PSXPAD_FIRMWARE_SKETCH_DIR}/psxpad-adapter.ino)
set(psxpad_sketch_template ${psxpad_adapter_source}/arduino/psxpad-adapter.ino.in)
set(psxpad_sketch_script ${psxpad_adapter_source}/arduino/make_sketch.cmake)
set(psxpad_sketch_stamp ${psxpad_adapter_binary}/psxpad-adapter.stamp)
add_custom_command(
    OUTPUT ${psxpad_sketch_stamp}
    COMMAND ${CMAKE_COMMAND} -DFIRMWARE_DIR=${psxpad_adapter_source}/firmware
            -DTEMPLATE=${psxpad_sketch_template} -DSKETCH_DIR=${PSXPAD_FIRMWARE_SKETCH_DIR}
            -DPSXPAD_VERSION=${PROJECT_VERSION} -P ${psxpad_sketch_script}
    COMMAND ${CMAKE_COMMAND} -E touch ${psxpad_sketch_stamp}
    DEPENDS ${psxpad_firmware_sources} ${psxpad_sketch_template} ${psxpad_sketch_script}
    COMMENT "Making the Arduino sketch psxpad-adapter/"
    VERBATIM)
add_custom_target(psxpad_adapter_sketch ALL DEPENDS ${psxpad_sketch_stamp})
install(DIRECTORY ${PSXPAD_FIRMWARE_SKETCH_DIR} DESTINATION ${psxpad_firmware_destination})

set(PSXPAD_FIRMWARE_FILES ${psxpad_adapter_source}/README-firmware.txt)

find_program(PSXPAD_AVR_GCC avr-gcc)
find_program(PSXPAD_AVR_OBJCOPY avr-objcopy)
set(PSXPAD_ADAPTER_FIRMWARE_DIR ${psxpad_adapter_binary}/firmware)
set(PSXPAD_ADAPTER_ELF ${PSXPAD_ADAPTER_FIRMWARE_DIR}/psxpad-adapter.elf)
set(PSXPAD_ADAPTER_HEX ${PSXPAD_ADAPTER_FIRMWARE_DIR}/psxpad-adapter.hex)

if(PSXPAD_AVR_GCC AND PSXPAD_AVR_OBJCOPY)
    ExternalProject_Add(psxpad_adapter_firmware
        SOURCE_DIR ${psxpad_adapter_source}/firmware
        BINARY_DIR ${PSXPAD_ADAPTER_FIRMWARE_DIR}
        CMAKE_ARGS
            -DCMAKE_TOOLCHAIN_FILE=${psxpad_adapter_source}/firmware/avr-toolchain.cmake
            -DPAD_KEEP_MODE=${PSXPAD_ADAPTER_KEEP_PAD_MODE}
            -DPAD_SEED_ONLY=${PSXPAD_ADAPTER_SEED_ONLY}
        BUILD_ALWAYS TRUE
        BUILD_BYPRODUCTS ${PSXPAD_ADAPTER_ELF} ${PSXPAD_ADAPTER_HEX}
        INSTALL_COMMAND "")
    list(PREPEND PSXPAD_FIRMWARE_FILES ${PSXPAD_ADAPTER_HEX})
    if(NOT WIN32)
        # PORT=/dev/ttyUSB0 cmake --build build --target flash
        add_custom_target(flash
            COMMAND ${CMAKE_COMMAND} --build ${PSXPAD_ADAPTER_FIRMWARE_DIR} --target flash
            DEPENDS psxpad_adapter_firmware
            USES_TERMINAL
            VERBATIM)
        # The simulated adapter loads the ELF.
        install(FILES ${PSXPAD_ADAPTER_ELF} DESTINATION ${psxpad_firmware_destination})
    endif()
else()
    message(STATUS "avr-gcc not found: the adapter firmware and the simulated adapter are not "
                   "built (Debian: gcc-avr avr-libc binutils-avr)")
endif()
install(FILES ${PSXPAD_FIRMWARE_FILES} DESTINATION ${psxpad_firmware_destination})

# The sketch as the Arduino IDE would build it, for the Uno and the Nano, with Debian's
# arduino-builder and AVR core; the tests run these images on the simulated board. Debian's core
# lacks the ctags recipe that arduino-builder's preprocessing needs, and its String class needs
# C99's float.h even in C++ (gcc 5.4 hides DECIMAL_DIG otherwise): both are given here.
find_program(PSXPAD_ARDUINO_BUILDER arduino-builder)
set(PSXPAD_ARDUINO_HARDWARE /usr/share/arduino/hardware CACHE PATH
    "The Arduino hardware folder with arduino/avr (Debian: arduino-core-avr)")
set(PSXPAD_ARDUINO_BOARDS)
if(NOT WIN32 AND PSXPAD_ARDUINO_BUILDER AND EXISTS ${PSXPAD_ARDUINO_HARDWARE}/arduino/avr/boards.txt)
    get_filename_component(psxpad_arduino_tools ${PSXPAD_ARDUINO_BUILDER} DIRECTORY)
    set(psxpad_arduino_outputs)
    foreach(board uno nano)
        if(board STREQUAL nano)
            set(fqbn arduino:avr:nano:cpu=atmega328)
        else()
            set(fqbn arduino:avr:${board})
        endif()
        set(out ${psxpad_adapter_binary}/arduino-${board})
        set(PSXPAD_ARDUINO_ELF_${board} ${out}/psxpad-adapter.ino.elf)
        add_custom_command(
            OUTPUT ${out}/psxpad-adapter.ino.elf ${out}/psxpad-adapter.ino.hex
            COMMAND ${CMAKE_COMMAND} -E make_directory ${out}
            COMMAND ${PSXPAD_ARDUINO_BUILDER} -hardware ${PSXPAD_ARDUINO_HARDWARE}
                    -tools ${psxpad_arduino_tools} -fqbn ${fqbn} -build-path ${out}
                    -warnings default
                    -prefs tools.ctags.path=${psxpad_arduino_tools}
                    "-prefs=tools.ctags.cmd.path={path}/arduino-ctags"
                    "-prefs=tools.ctags.pattern=\"{cmd.path}\" -u --language-force=c++ -f - --c++-kinds=svpf --fields=KSTtzns --line-directives \"{source_file}\""
                    -prefs runtime.ide.version=10819
                    -prefs compiler.cpp.extra_flags=-D__STDC_VERSION__=199901L
                    ${psxpad_sketch_ino}
            DEPENDS ${psxpad_sketch_stamp}
            COMMENT "Building the sketch for ${fqbn} with arduino-builder"
            VERBATIM)
        list(APPEND psxpad_arduino_outputs ${out}/psxpad-adapter.ino.elf)
        list(APPEND PSXPAD_ARDUINO_BOARDS ${board})
    endforeach()
    add_custom_target(psxpad_adapter_arduino ALL DEPENDS ${psxpad_arduino_outputs})
    # The sketch's rule would otherwise run in both targets at once in a parallel build, and one
    # copy would remove files the other is writing.
    add_dependencies(psxpad_adapter_arduino psxpad_adapter_sketch)
elseif(NOT WIN32)
    message(STATUS "arduino-builder or the Arduino AVR core not found: the sketch is made but not "
                   "test-built (Debian: arduino-builder arduino-core-avr)")
endif()
