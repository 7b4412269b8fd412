// SPDX-License-Identifier: MIT
#pragma once

#include <QtGlobal>

#include <vector>

// The figures a series of times is reported by, in the series' own unit.
struct SeriesSummary {
    qint64 median = 0;
    qint64 p99 = 0;
    qint64 max = 0;
};

// Median (of the middle two for an even count, rounded down), 99th percentile by nearest rank,
// maximum; all 0 for no values.
SeriesSummary summarizeSeries(std::vector<qint64> values);
