# SPDX-License-Identifier: MIT
# Every test carries one of these labels, so that a selection by label (`ctest --preset quick`
# leaves out the soak) misses none; tests/packaging's test_labels checks the whole suite.
set(PSXPAD_TEST_LABELS unit window e2e packaging firmware soak)

# The sanitizers' options, written once for the tests and the fuzzer.
file(STRINGS ${PROJECT_SOURCE_DIR}/tests/sanitizer_options.sh psxpad_sanitizer_lines
    REGEX "^export [A-Z]+_OPTIONS=")
list(TRANSFORM psxpad_sanitizer_lines REPLACE "^export " "")
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/tests/sanitizer_options.sh)

# psxpad_register_test(NAME LABEL label COMMAND cmd... [TIMEOUT s] [SKIPPABLE] [RUN_SERIAL]
#                      [RESOURCE_LOCK name] [ENVIRONMENT var=value...] [LSAN_OPTIONS options]
#                      [NO_STRICT_STRINGS] [FIXTURES_SETUP fixture])
# The one place a test meets CTest. SKIPPABLE: exit code 77 is a skip (a tool that is missing
# on a developer's machine). Tests with the same RESOURCE_LOCK never run at once. In a sanitized
# build the test runs with the sanitizers' options and the common leak suppressions, or the leak
# checker's options given; NO_STRICT_STRINGS leaves out the one check that libraries outside this
# program trip. FIXTURES_SETUP: the test makes what the tests needing that fixture use, and runs
# before them. Where PSXPAD_WINE_TEMPLATE is set (the tests under wine), the test needs the
# wine_prefix fixture and starts its wine machines from a copy of that prefix. Where
# PSXPAD_WM_STATE_KEEPER is set (every test of the Windows build), the test's wine sessions keep
# WM_STATE on their windows with that program of the Linux build.
function(psxpad_register_test name)
    # PARSE_ARGV keeps an argument that holds a list (a ;-separated path list) one argument.
    cmake_parse_arguments(PARSE_ARGV 1 T "SKIPPABLE;RUN_SERIAL;NO_STRICT_STRINGS"
        "LABEL;TIMEOUT;LSAN_OPTIONS;RESOURCE_LOCK;FIXTURES_SETUP" "COMMAND;ENVIRONMENT")
    if(NOT T_LABEL IN_LIST PSXPAD_TEST_LABELS)
        message(FATAL_ERROR "psxpad_register_test(${name}): LABEL must be one of ${PSXPAD_TEST_LABELS}")
    endif()
    add_test(NAME ${name} COMMAND ${T_COMMAND})
    set_tests_properties(${name} PROPERTIES LABELS ${T_LABEL})
    if(T_TIMEOUT)
        set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT})
    endif()
    if(T_SKIPPABLE)
        set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77)
    endif()
    if(T_RUN_SERIAL)
        set_tests_properties(${name} PROPERTIES RUN_SERIAL TRUE)
    endif()
    if(T_RESOURCE_LOCK)
        set_tests_properties(${name} PROPERTIES RESOURCE_LOCK ${T_RESOURCE_LOCK})
    endif()
    if(T_FIXTURES_SETUP)
        set_tests_properties(${name} PROPERTIES FIXTURES_SETUP ${T_FIXTURES_SETUP})
    endif()
    set(environment ${T_ENVIRONMENT})
    if(PSXPAD_WINE_TEMPLATE)
        set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine_prefix)
        list(APPEND environment PSXPAD_WINE_TEMPLATE=${PSXPAD_WINE_TEMPLATE})
    endif()
    if(PSXPAD_WM_STATE_KEEPER)
        list(APPEND environment PSXPAD_WM_STATE_KEEPER=${PSXPAD_WM_STATE_KEEPER})
    endif()
    if(PSXPAD_SANITIZE)
        set(sanitizers ${psxpad_sanitizer_lines})
        if(T_NO_STRICT_STRINGS)
            list(TRANSFORM sanitizers REPLACE ":strict_string_checks=1" "")
        endif()
        if(NOT T_LSAN_OPTIONS)
            set(T_LSAN_OPTIONS suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp)
        endif()
        list(APPEND environment ${sanitizers} "LSAN_OPTIONS=${T_LSAN_OPTIONS}")
    endif()
    if(environment)
        set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}")
    endif()
endfunction()

# psxpad_add_test(NAME LABEL label SOURCES src... LIBS lib... [TIMEOUT s] [ENVIRONMENT ...]
#                 [LSAN_OPTIONS options] [RESOURCE_LOCK name])
# A QtTest executable registered with CTest, headless and with a hard time-out so that a
# forgotten modal box fails the run instead of hanging it.
function(psxpad_add_test name)
    cmake_parse_arguments(T "" "TIMEOUT;LABEL;LSAN_OPTIONS;RESOURCE_LOCK" "SOURCES;LIBS;ENVIRONMENT"
        ${ARGN})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 120)
    endif()
    if(NOT T_ENVIRONMENT)
        set(T_ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    endif()
    set(extra)
    if(T_LSAN_OPTIONS)
        list(APPEND extra LSAN_OPTIONS ${T_LSAN_OPTIONS})
    endif()
    if(T_RESOURCE_LOCK)
        list(APPEND extra RESOURCE_LOCK ${T_RESOURCE_LOCK})
    endif()
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test psxpad_test_support ${T_LIBS})
    psxpad_register_test(${name} LABEL ${T_LABEL} COMMAND ${name} TIMEOUT ${T_TIMEOUT}
        ENVIRONMENT ${T_ENVIRONMENT} ${extra})
endfunction()
