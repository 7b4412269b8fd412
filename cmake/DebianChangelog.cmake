# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The psxpad developers
# Writes a Debian changelog from CHANGELOG.md: each "## [VERSION] - YYYY-MM-DD" section becomes
# an entry and each "- " item a "  * " line, its continuation lines kept as they are.
#   cmake -DINPUT=CHANGELOG.md -DOUTPUT=changelog -DPACKAGE=psxpad -DMAINTAINER="Name <mail>"
#         -P DebianChangelog.cmake

# RFC 2822 dates need the weekday, which CMake cannot format for a date other than today.
# CHANGELOG.md gives days only; releases made on the same day are told apart by the hour, the
# newest latest, as Debian wants each entry newer than the one below it.
function(rfc2822_date iso hour out)
    string(REGEX MATCH "^([0-9]+)-([0-9]+)-([0-9]+)$" _ "${iso}")
    set(y ${CMAKE_MATCH_1})
    math(EXPR m "${CMAKE_MATCH_2} + 0")
    math(EXPR d "${CMAKE_MATCH_3} + 0")
    set(offsets 0 3 2 5 0 3 5 1 4 6 2 4)
    math(EXPR index "${m} - 1")
    list(GET offsets ${index} t)
    if(m LESS 3)
        math(EXPR y "${y} - 1")
    endif()
    math(EXPR weekday "(${y} + ${y} / 4 - ${y} / 100 + ${y} / 400 + ${t} + ${d}) % 7")
    set(days Sun Mon Tue Wed Thu Fri Sat)
    set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
    list(GET days ${weekday} day_name)
    list(GET months ${index} month_name)
    if(d LESS 10)
        set(d "0${d}")
    endif()
    if(hour LESS 10)
        set(hour "0${hour}")
    endif()
    set(${out} "${day_name}, ${d} ${month_name} ${CMAKE_MATCH_1} ${hour}:00:00 +0000" PARENT_SCOPE)
endfunction()

file(STRINGS "${INPUT}" lines)
set(text "")
set(trailer "")
set(previous_date "")
set(hour 12)
foreach(line IN LISTS lines)
    if(line MATCHES "^## \\[([^]]+)\\] - ([0-9-]+)")
        set(version "${CMAKE_MATCH_1}")
        if(CMAKE_MATCH_2 STREQUAL previous_date AND hour GREATER 0)
            math(EXPR hour "${hour} - 1")
        else()
            set(hour 12)
        endif()
        set(previous_date "${CMAKE_MATCH_2}")
        rfc2822_date("${CMAKE_MATCH_2}" ${hour} date)
        string(APPEND text "${trailer}${PACKAGE} (${version}) unstable; urgency=medium\n\n")
        set(trailer "\n -- ${MAINTAINER}  ${date}\n\n")
    elseif(trailer STREQUAL "")
        # The introduction before the first version.
    elseif(line MATCHES "^- (.*)")
        string(APPEND text "  * ${CMAKE_MATCH_1}\n")
    elseif(line MATCHES "^  +(.*)")
        string(APPEND text "    ${CMAKE_MATCH_1}\n")
    endif()
endforeach()
string(REGEX REPLACE "\n\n$" "\n" trailer "${trailer}")
file(WRITE "${OUTPUT}" "${text}${trailer}")
