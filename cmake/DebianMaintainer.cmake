# SPDX-License-Identifier: MIT
# The maintainer of a Debian package as Debian's own tools find it, from the builder's
# environment: the name from DEBFULLNAME (or NAME, or the account's full name), the address from
# DEBEMAIL (or EMAIL); a DEBEMAIL of the form "Name <mail>" gives both. Without an address, the
# builder's user@host, as dh_make makes it, with the host from /etc/mailname or the fully
# qualified host name. Used when the build is configured (the changelog's trailer) and when
# cpack runs (the package's Maintainer field), as dch and dpkg-gencontrol each read it then.
#   psxpad_debian_maintainer(OUT)                     in a CMake file
#   cmake -DPRINT_MAINTAINER=ON -P DebianMaintainer.cmake   prints it
function(psxpad_debian_maintainer out)
    set(name "$ENV{DEBFULLNAME}")
    set(mail "$ENV{DEBEMAIL}")
    if(mail MATCHES "^(.*[^ ]) *<([^<>]+)>$")
        if(name STREQUAL "")
            set(name "${CMAKE_MATCH_1}")
        endif()
        set(mail "${CMAKE_MATCH_2}")
    endif()
    if(mail STREQUAL "")
        set(mail "$ENV{EMAIL}")
    endif()
    if(name STREQUAL "")
        set(name "$ENV{NAME}")
    endif()

    set(user "$ENV{LOGNAME}")
    if(user STREQUAL "")
        set(user "$ENV{USER}")
    endif()
    if(user STREQUAL "")
        execute_process(COMMAND id -un OUTPUT_VARIABLE user OUTPUT_STRIP_TRAILING_WHITESPACE
            ERROR_QUIET)
    endif()
    if(name STREQUAL "" AND NOT user STREQUAL "")
        # The account's full name: the passwd entry's comment up to its first comma.
        execute_process(COMMAND getent passwd "${user}" OUTPUT_VARIABLE entry ERROR_QUIET)
        string(REPLACE ":" ";" fields "${entry}")
        list(LENGTH fields count)
        if(count GREATER 4)
            list(GET fields 4 gecos)
            string(REGEX REPLACE ",.*" "" name "${gecos}")
        endif()
    endif()
    if(name STREQUAL "")
        set(name "${user}")
    endif()

    if(mail STREQUAL "" AND NOT user STREQUAL "")
        set(host "")
        if(EXISTS /etc/mailname)
            file(STRINGS /etc/mailname host LIMIT_COUNT 1)
        endif()
        if(host STREQUAL "")
            execute_process(COMMAND hostname --fqdn OUTPUT_VARIABLE host
                OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
        endif()
        if(host STREQUAL "")
            cmake_host_system_information(RESULT host QUERY HOSTNAME)
        endif()
        set(mail "${user}@${host}")
    endif()

    if(mail STREQUAL "")
        set(${out} "${name}" PARENT_SCOPE)
    else()
        set(${out} "${name} <${mail}>" PARENT_SCOPE)
    endif()
endfunction()

if(PRINT_MAINTAINER)
    psxpad_debian_maintainer(maintainer)
    message("${maintainer}")
endif()
