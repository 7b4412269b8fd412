# SPDX-License-Identifier: MIT
# Writes the AppStream metainfo from its template with the project's addresses, each only where
# one is given: a web page, an issue tracker, the folder where the screenshots are published
# (connection.png, monitor.png and pad.png, as in docs/screenshots/). None is made up.
#   include(): psxpad_write_metainfo(TEMPLATE OUTPUT HOMEPAGE BUGTRACKER SCREENSHOTS)
#   script:    cmake -DTEMPLATE=... -DOUTPUT=... [-DHOMEPAGE=...] [-DBUGTRACKER=...]
#                    [-DSCREENSHOTS=...] -P Metainfo.cmake

function(psxpad_write_metainfo template output homepage bugtracker screenshots)
    set(addresses "")
    if(homepage)
        string(APPEND addresses "  <url type=\"homepage\">${homepage}</url>\n")
    endif()
    if(bugtracker)
        string(APPEND addresses "  <url type=\"bugtracker\">${bugtracker}</url>\n")
    endif()
    if(screenshots)
        string(REGEX REPLACE "/+$" "" screenshots "${screenshots}")
        string(APPEND addresses
"  <screenshots>
    <screenshot type=\"default\">
      <caption>The monitor window, drawn like the controller, showing a live answer</caption>
      <image type=\"source\" width=\"651\" height=\"695\">${screenshots}/monitor.png</image>
    </screenshot>
    <screenshot>
      <caption>The connection window, where the adapter's port is chosen</caption>
      <image type=\"source\" width=\"389\" height=\"387\">${screenshots}/connection.png</image>
    </screenshot>
    <screenshot>
      <caption>The pad window with a DualShock 2: pressures, motors, sticks and the bus</caption>
      <image type=\"source\" width=\"720\" height=\"490\">${screenshots}/pad.png</image>
    </screenshot>
  </screenshots>
")
    endif()
    set(PSXPAD_METAINFO_ADDRESSES "${addresses}")
    configure_file(${template} ${output} @ONLY)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    psxpad_write_metainfo("${TEMPLATE}" "${OUTPUT}" "${HOMEPAGE}" "${BUGTRACKER}" "${SCREENSHOTS}")
endif()
