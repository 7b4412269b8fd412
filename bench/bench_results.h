// SPDX-License-Identifier: MIT
#pragma once

#include "memory_usage.h"
#include "stats.h"

#include <QJsonDocument>
#include <QString>
#include <QStringList>

#include <vector>

// Time on the wire of one 8-byte answer at 57600 baud, 8N1: 8 x 10 bits / 57600 per second.
inline constexpr double kAnswerWireUs = 8 * 10 * 1e6 / 57600;

// The runs under the private X server, microseconds of CPU per poll unless named otherwise; -1
// where a figure is missing. The floor and the tool at rest are measured in turns, a floor run
// before and after each run of the tool, so that a change of the machine's load between them
// shows in both.
struct X11Figures {
    bool ran = false;
    int pollsPerRun = 0;
    std::vector<double> floorRunsUs;
    std::vector<double> restRunsUs;
    double floorServerUs = -1; // the X server's share, mean of the runs
    double restServerUs = -1;
    int changePolls = 0;
    double changeUs = -1; // every shape changes at every poll
    double changeServerUs = -1;
    // Paint events per poll, and by widget.
    double floorPaints = -1;
    double restPaints = -1;
    double changePaints = -1;
    QString floorPaintsByWidget;
    QString restPaintsByWidget;
    QString changePaintsByWidget;

    double floorUs() const;
    double restUs() const;
    double restOverFloor() const;
};

struct FloodFigures {
    double lineRateCpuPercent = -1; // of one core
    double lineRateBytesPerS = -1;  // what the device really wrote
    double lineRateNotificationsPerS = -1;
    // The same rate in 1 ms blocks.
    double blocksCpuPercent = -1;
    double blocksBytesPerS = -1;
    double blocksNotificationsPerS = -1;
    double fullCpuPercent = -1;
    double fullBytesPerS = -1;
    double fullPollsPerS = -1; // polls the device saw during the full-speed flood
    double clickToBoxMs = -1;
    double okToClosedMs = -1;
    double exitMs() const; // the program's part of the exit: both steps, not the box's time
};

struct BenchResults {
    Summary answerToScreenUs;
    Summary displayAloneUs; // Show answer + Answer done called directly
    Summary pollError100Us;
    Summary pollError500Us;
    // The same polls as the tool wrote them, before the pseudo-terminal and the device.
    Summary sentError100Us;
    Summary sentError500Us;
    // A bare timerfd loop in a process of its own, over the same time as each schedule run.
    Summary loopError100Us;
    Summary loopError500Us;
    double cpuUsPerCycle = 0;
    int scheduleAnswers = 0; // shown during the 100 ms cost window
    int scheduleCycles = 0;
    MemoryUsage after10;
    MemoryUsage after1000; // tells warm-up from a leak
    MemoryUsage after10000;
    X11Figures x11;
    FloodFigures flood;
    double startupMs = 0;
    int startupRuns = 0;
    QString machine;
    QStringList problems; // what did not run as planned
};

// The figures under the agreed keys, microseconds unless the key names another unit.
QJsonDocument toJson(const BenchResults& results);
// The same figures as an aligned text table, with the goals next to them.
QString formatTable(const BenchResults& results);
