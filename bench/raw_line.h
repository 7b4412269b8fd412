// SPDX-License-Identifier: MIT
#pragma once

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

// A port opened as the benchmark's own ends of the line: raw, 57600 baud, non-blocking, so that
// no line discipline stands between the bytes and their timing. -1 when it cannot be opened.
inline int openRawLine(const char* path)
{
    const int fd = ::open(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    termios t{};
    if (::tcgetattr(fd, &t) == 0) {
        ::cfmakeraw(&t);
        ::cfsetspeed(&t, B57600);
        ::tcsetattr(fd, TCSANOW, &t);
    }
    return fd;
}
