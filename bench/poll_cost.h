// SPDX-License-Identifier: MIT
#pragma once

#include "cost_meter.h"

#include <QString>

class BenchRig;
class PaintCounter;

struct PollCost {
    CostSample cost;
    int polls = 0;
    int answers = 0;          // shown by the tool over the stretch
    qint64 notifications = 0; // receive notifications the tool handled over the stretch
    qint64 deviceBytes = 0;   // written by a flooding device over the stretch
    QString error;

    double cpuUsPerPoll() const { return polls > 0 ? double(cost.cpuUs) / polls : -1; }
    double serverUsPerPoll() const
    {
        return polls > 0 && cost.serverUs >= 0 ? double(cost.serverUs) / polls : -1;
    }
};

// With the monitor window's own timer running, waits `warmup` ticks and then measures the
// stretch of `polls` whole poll cycles: from the end of one tick's handler to the end of the
// handler `polls` ticks later. `paints`, when given, counts over the same stretch.
PollCost measurePollCost(BenchRig& rig, pid_t serverPid, int warmup, int polls,
                         PaintCounter* paints = nullptr);
