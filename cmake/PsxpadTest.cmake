# SPDX-License-Identifier: MIT
# Every test carries one of these labels, so that a selection by label (`ctest --preset quick`
# leaves out the soak) misses none; tests/packaging's test_labels checks the whole suite.
set(PSXPAD_TEST_LABELS unit window e2e packaging firmware soak)

# psxpad_add_test(NAME LABEL label SOURCES src... LIBS lib... [TIMEOUT s])
# A QtTest executable registered with CTest, headless and with a hard time-out so that a
# forgotten modal box fails the run instead of hanging it.
function(psxpad_add_test name)
    cmake_parse_arguments(T "" "TIMEOUT;LABEL" "SOURCES;LIBS" ${ARGN})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 120)
    endif()
    if(NOT T_LABEL IN_LIST PSXPAD_TEST_LABELS)
        message(FATAL_ERROR "psxpad_add_test(${name}): LABEL must be one of ${PSXPAD_TEST_LABELS}")
    endif()
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test psxpad_test_support ${T_LIBS})
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        LABELS ${T_LABEL}
        TIMEOUT ${T_TIMEOUT}
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
