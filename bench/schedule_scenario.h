// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <vector>

class BenchRig;
class TimerLoop;

struct ScheduleRun {
    int intervalMs = 0;
    // When the device saw each counted poll, CLOCK_MONOTONIC microseconds.
    std::vector<qint64> pollsUs;
    // When the tool had written each counted poll: the tool's own schedule, before the
    // pseudo-terminal and the device's wake-up add theirs.
    std::vector<qint64> sentUs;
    // When the bare timer loop woke up, at the same interval and over the same time.
    std::vector<qint64> loopUs;
    // CPU time of the tool's process and answers shown over `cycles` whole poll cycles.
    qint64 cpuUs = 0;
    int cycles = 0;
    int answers = 0;
    QString error;
};

// Lets the monitor window's own timer poll at the interval set through its interval handler, the
// device answering with a controller at rest, and records intervals + 1 polls as the device sees
// them; the bare timer loop runs as many ticks meanwhile.
ScheduleRun runSchedule(BenchRig& rig, TimerLoop& timerLoop, int intervalMs, int intervals);
