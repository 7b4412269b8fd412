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
# More avrdude options, for example AVRDUDE_OPTIONS="-v" or "-x attempts=1" (give up after one
# try instead of ten).
separate_arguments(options UNIX_COMMAND "$ENV{AVRDUDE_OPTIONS}")
execute_process(
    COMMAND ${AVRDUDE} -p ${MCU} -c ${PROGRAMMER} -P ${PORT} -b ${BAUD} ${options} -D
            -U flash:w:${HEX}:i
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "avrdude failed (${result}). \"not in sync\" or \"not responding\": "
                        "the boot loader speaks at another speed (BAUD=115200 for an Uno and a "
                        "Nano with the new boot loader, BAUD=57600 for the old one and most "
                        "Pro Minis), or ${PORT} is not the board, or another program holds it.")
endif()
