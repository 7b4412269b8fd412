# SPDX-License-Identifier: MIT
# Writes the .hex through the board's boot loader with avrdude. The port comes from the
# environment (PORT=/dev/ttyUSB0 cmake --build ... --target flash) or, with make, from the
# command line (cmake --build ... --target flash -- PORT=/dev/ttyUSB0), which make hands on to
# the commands it runs.
if(NOT PORT)
    set(PORT "$ENV{PORT}")
endif()
if(NOT PORT)
    message(FATAL_ERROR "Say which serial port the board is on: PORT=/dev/ttyUSB0")
endif()
if(NOT EXISTS "${HEX}")
    message(FATAL_ERROR "${HEX} is missing: build the firmware first")
endif()
find_program(AVRDUDE avrdude)
if(NOT AVRDUDE)
    message(FATAL_ERROR "avrdude not found (Debian package avrdude)")
endif()
if(DEFINED ENV{BAUD})
    set(BAUD "$ENV{BAUD}")
endif()
execute_process(
    COMMAND ${AVRDUDE} -p ${MCU} -c ${PROGRAMMER} -P ${PORT} -b ${BAUD} -D -U flash:w:${HEX}:i
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "avrdude failed (${result}); a Nano or Pro Mini with the old boot loader "
                        "needs BAUD=57600")
endif()
