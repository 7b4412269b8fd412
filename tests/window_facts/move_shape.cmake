# SPDX-License-Identifier: MIT
# Copies the form IN to OUT with the widget NAME moved to X, Y; fails when the form has no such
# widget with a geometry, so that a renamed shape cannot leave the copy unmoved.
#   cmake -DIN=Unit2.ui -DOUT=moved/Unit2.ui -DNAME=Shape7 -DX=576 -DY=232 -P move_shape.cmake
file(READ ${IN} form)
set(before "(name=\"${NAME}\">[ \t\r\n]*<property name=\"geometry\">[ \t\r\n]*<rect>[ \t\r\n]*<x>)[0-9]+(</x>[ \t\r\n]*<y>)[0-9]+(</y>)")
string(REGEX MATCH "${before}" found "${form}")
if(NOT found)
    message(FATAL_ERROR "${IN} has no geometry for ${NAME}")
endif()
string(REGEX REPLACE "${before}" "\\1${X}\\2${Y}\\3" moved "${form}")
file(WRITE ${OUT} "${moved}")
