// SPDX-License-Identifier: MIT
#pragma once

#include <QtGlobal>

#include <vector>

// Figures of one series of measurements, all in the series' own unit.
struct Summary {
    qint64 median = 0;
    qint64 p99 = 0;
    qint64 max = 0;
    qsizetype n = 0;
};

// Nearest-rank percentile (0 < p <= 100) of an ascending series: the smallest value that at
// least p % of the series do not exceed. 0 for an empty series.
qint64 percentile(const std::vector<qint64>& sorted, double p);

// Median (the mean of the two middle values, rounded down, for an even count), nearest-rank p99
// and maximum. 0s and n = 0 for an empty series.
Summary summarize(std::vector<qint64> values);

// How far each interval between consecutive timestamps is from the set interval, as an absolute
// value: n timestamps give n - 1 errors.
std::vector<qint64> intervalErrors(const std::vector<qint64>& timestamps, qint64 setInterval);

// Figures that may be missing, marked by a negative value.
// The mean of those that are there; -1 when none is.
double meanOfPresent(const std::vector<double>& figures);
// The median of those that are there (the mean of the two middle ones for an even count); -1
// when none is.
double medianOfPresent(std::vector<double> figures);
// a / b when both are there and b is not 0; -1 otherwise.
double ratioOfPresent(double a, double b);
// CPU time over wall time as a percentage of one core; -1 without wall time.
double percentOfCore(qint64 cpuUs, qint64 wallUs);
