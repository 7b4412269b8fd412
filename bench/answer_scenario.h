// SPDX-License-Identifier: MIT
#pragma once

#include "memory_usage.h"

#include <QString>

#include <vector>

class BenchRig;

struct FastAnswerRun {
    // One per answer after the warm-up: device wrote the last byte -> answer on the screen.
    std::vector<qint64> latenciesUs;
    MemoryUsage after10;
    MemoryUsage after1000;
    MemoryUsage afterAll;
    int answers = 0;
    QString error; // empty when every answer came
};

// Polls as fast as the answers come: the next poll goes out from the event loop once the previous
// answer is shown, with the poll timer stopped. The report changes every third poll.
FastAnswerRun runFastAnswers(BenchRig& rig, int total, int warmup);
