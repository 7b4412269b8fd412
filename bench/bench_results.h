#pragma once

#include "memory_usage.h"
#include "stats.h"

#include <QJsonDocument>
#include <QString>
#include <QStringList>

// Time on the wire of one 8-byte answer at 57600 baud, 8N1: 8 x 10 bits / 57600 per second.
inline constexpr double kAnswerWireUs = 8 * 10 * 1e6 / 57600;

struct BenchResults {
    Summary answerToScreenUs;
    Summary displayAloneUs; // Show answer + Answer done called directly
    Summary pollError100Us;
    Summary pollError500Us;
    double cpuUsPerCycle = 0;
    int scheduleAnswers = 0; // shown during the 100 ms cost window
    int scheduleCycles = 0;
    MemoryUsage after10;
    MemoryUsage after1000; // tells warm-up from a leak
    MemoryUsage after10000;
    double startupMs = 0;
    int startupRuns = 0;
    QString machine;
    QStringList problems; // what did not run as planned
};

// The figures under the agreed keys, microseconds unless the key names another unit.
QJsonDocument toJson(const BenchResults& results);
// The same figures as an aligned text table, with the goals next to them.
QString formatTable(const BenchResults& results);
