#pragma once

#include "monotonic_clock.h"

#include <QtGlobal>

#include <time.h>

// CPU time of the whole process, every thread, in microseconds.
inline qint64 processCpuUs()
{
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}
