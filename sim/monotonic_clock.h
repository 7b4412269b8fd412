// SPDX-License-Identifier: MIT
#pragma once

#include <QtGlobal>

#include <time.h>

// One of the system's clocks in microseconds.
inline qint64 clockUs(clockid_t clock)
{
    timespec now{};
    ::clock_gettime(clock, &now);
    return qint64(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

// CLOCK_MONOTONIC in microseconds, comparable across processes on the same machine.
inline qint64 monotonicUs()
{
    return clockUs(CLOCK_MONOTONIC);
}
