// SPDX-License-Identifier: MIT
#pragma once

#include "monotonic_clock.h"

#include <QtGlobal>

#include <sys/types.h>

// CPU time of this whole process, every thread, in microseconds.
qint64 processCpuUs();

// CPU time of every thread of another process, in microseconds, from the scheduler's own
// nanosecond account (/proc/PID/task/*/schedstat); -1 when unreadable.
qint64 otherProcessCpuUs(pid_t pid);

// What a stretch of work cost: this process's CPU time, an X server's when one is named (else
// -1), and the wall time, all in microseconds.
struct CostSample {
    qint64 cpuUs = 0;
    qint64 serverUs = -1;
    qint64 wallUs = 0;
};

class CostMeter
{
public:
    explicit CostMeter(pid_t serverPid = 0) : m_serverPid(serverPid) {}
    void begin();
    CostSample end() const;

private:
    pid_t m_serverPid;
    CostSample m_start;
};
