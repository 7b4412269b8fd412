// SPDX-License-Identifier: MIT
#pragma once

#include "series_summary.h"

#include <QtGlobal>

#include <vector>

// How far each interval between consecutive timestamps is from the set interval, as an absolute
// value: n timestamps give n - 1 errors.
std::vector<qint64> intervalErrors(const std::vector<qint64>& timestamps, qint64 setInterval);

// The median and p99 of a series are the CLI's, from series_summary.h; every median is
// median.h's.

// Figures that may be missing, marked by a negative value.
// The median of those that are there (median.h: the mean of the two middle ones for an even
// count); -1 when none is.
double medianOfPresent(std::vector<double> figures);
// a / b when both are there and b is not 0; -1 otherwise.
double ratioOfPresent(double a, double b);
// CPU time over wall time as a percentage of one core; -1 without wall time.
double percentOfCore(qint64 cpuUs, qint64 wallUs);
