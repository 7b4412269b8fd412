# SPDX-License-Identifier: MIT
# Writes what the firmware takes of the chip, for docs/adapter.md and the test that holds the
# document to it:
#   cmake -DSIZE=avr-size -DELF=psxpad-adapter.elf -DOUT=psxpad-adapter-size.txt -P size_report.cmake
# Flash is .text and .data (the initial values of RAM are stored there too); RAM at start is .data
# and .bss, the stack comes on top of it.
execute_process(COMMAND ${SIZE} -A ${ELF} OUTPUT_VARIABLE sections RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "${SIZE} -A ${ELF} failed")
endif()
set(text 0)
set(data 0)
set(bss 0)
foreach(section text data bss)
    if(sections MATCHES "\n\\.${section} +([0-9]+)")
        set(${section} ${CMAKE_MATCH_1})
    endif()
endforeach()
math(EXPR flash "${text} + ${data}")
math(EXPR ram "${data} + ${bss}")
file(WRITE ${OUT} "flash ${flash}\nram ${ram}\n")
message(STATUS "psxpad-adapter: ${flash} bytes of flash, ${ram} bytes of RAM before the stack")
