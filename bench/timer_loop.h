// SPDX-License-Identifier: MIT
#pragma once

#include "child_process.h"

#include <vector>

struct TimerLoopShared;

// A bare periodic timerfd loop in a process of its own that does nothing but wake up and note
// the time: how well this machine keeps a schedule at the moment, to set beside the tool's.
class TimerLoop
{
public:
    ~TimerLoop();
    // Forks the loop's process: call it before any thread exists.
    bool start();

    // Starts a run of ticks + 1 wake-ups intervalMs apart and returns at once.
    bool begin(int intervalMs, int ticks);
    // Waits for the run to end; the wake-up times, CLOCK_MONOTONIC microseconds. Empty when the
    // run did not end in time.
    std::vector<qint64> collect(int timeoutMs);

private:
    TimerLoopShared* m_shared = nullptr;
    PipedChild m_child;
};
