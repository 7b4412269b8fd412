# SPDX-License-Identifier: MIT
# psxpad_add_test(NAME SOURCES src... LIBS lib... [TIMEOUT s])
# A QtTest executable registered with CTest, headless and with a hard time-out so that a
# forgotten modal box fails the run instead of hanging it.
function(psxpad_add_test name)
    cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 120)
    endif()
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test psxpad_test_support ${T_LIBS})
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        TIMEOUT ${T_TIMEOUT}
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
