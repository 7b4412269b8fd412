// SPDX-License-Identifier: MIT
#pragma once

#include <QtGlobal>

#include <time.h>

// CLOCK_MONOTONIC in microseconds: the same clock in every process of the machine, so that times
// taken by the device, the tool and the timer loop can be compared.
inline qint64 monotonicUs()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

// CPU time of the whole process, every thread, in microseconds.
inline qint64 processCpuUs()
{
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}
