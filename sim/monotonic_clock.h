// SPDX-License-Identifier: MIT
#pragma once

#include <QtGlobal>

#include <time.h>

// CLOCK_MONOTONIC in microseconds, comparable across processes on the same machine.
inline qint64 monotonicUs()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}
