# SPDX-License-Identifier: MIT
# Cross build for 64-bit Windows with Debian's mingw-w64 (the posix thread model, which the
# C++ standard library's threads and Qt need). Used both to build Qt for Windows and, chained
# from that Qt's qt-cmake, to build psxpad against it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(PSXPAD_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${PSXPAD_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${PSXPAD_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${PSXPAD_MINGW_TRIPLE}-windres)
set(CMAKE_STRIP ${PSXPAD_MINGW_TRIPLE}-strip)

# Libraries, headers and CMake packages come from the mingw root (and the Qt prefix, which
# Qt's own toolchain file adds); the programs run during the build are the host's.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${PSXPAD_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
