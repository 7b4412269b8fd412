// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <unistd.h>

// Everything the controller side of a non-blocking pseudo-terminal has received so far.
inline QByteArray drainMaster(int fd)
{
    QByteArray got;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0)
            return got;
        got.append(buf, n);
    }
}
