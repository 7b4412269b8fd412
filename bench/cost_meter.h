// SPDX-License-Identifier: MIT
#pragma once

#include <QtGlobal>

#include <sys/types.h>

// What a stretch of work cost: this process's CPU time (every thread, the X connection's reader
// included), the X server's CPU time when there is one, and the wall time, all in microseconds.
struct CostSample {
    qint64 cpuUs = 0;
    qint64 serverUs = -1; // -1: no server, or its times could not be read
    qint64 wallUs = 0;
};

class CostMeter
{
public:
    // serverPid <= 0: no server is measured.
    explicit CostMeter(pid_t serverPid = 0) : m_serverPid(serverPid) {}
    void begin();
    CostSample end() const;

private:
    pid_t m_serverPid;
    qint64 m_cpuUs = 0;
    qint64 m_serverUs = -1;
    qint64 m_wallUs = 0;
};

// CPU time of every thread of another process, in microseconds, from the scheduler's own
// nanosecond account (/proc/PID/task/*/schedstat); -1 when unreadable.
qint64 otherProcessCpuUs(pid_t pid);

// The first field of a schedstat line: nanoseconds on the CPU. -1 when the line holds no number.
qint64 schedstatRunNs(const char* line);
