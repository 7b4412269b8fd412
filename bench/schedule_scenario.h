#pragma once

#include <QString>

#include <vector>

class BenchRig;

struct ScheduleRun {
    int intervalMs = 0;
    // When the device saw each counted poll, CLOCK_MONOTONIC microseconds.
    std::vector<qint64> pollsUs;
    // Process CPU time and answers shown between the first and the last counted poll.
    qint64 cpuUs = 0;
    int answers = 0;
    QString error;
};

// Lets the monitor window's own timer poll at the interval set through its interval handler, and
// records intervals + 1 polls as the device sees them.
ScheduleRun runSchedule(BenchRig& rig, int intervalMs, int intervals);
