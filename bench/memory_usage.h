// SPDX-License-Identifier: MIT
#pragma once

#include <QtGlobal>

// The process's resident set as /proc/self/status reports it, in KiB; -1 where unreadable.
struct MemoryUsage {
    qint64 peakKb = -1;    // VmHWM
    qint64 currentKb = -1; // VmRSS
};

MemoryUsage memoryUsage();
