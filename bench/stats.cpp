// SPDX-License-Identifier: MIT
#include "stats.h"

#include "median.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

std::vector<qint64> intervalErrors(const std::vector<qint64>& timestamps, qint64 setInterval)
{
    std::vector<qint64> errors;
    for (std::size_t i = 1; i < timestamps.size(); ++i)
        errors.push_back(std::llabs(timestamps[i] - timestamps[i - 1] - setInterval));
    return errors;
}

double medianOfPresent(std::vector<double> figures)
{
    figures.erase(std::remove_if(figures.begin(), figures.end(), [](double f) { return f < 0; }),
                  figures.end());
    return figures.empty() ? -1 : medianOf(figures.begin(), figures.end());
}

double ratioOfPresent(double a, double b)
{
    return a >= 0 && b > 0 ? a / b : -1;
}

double percentOfCore(qint64 cpuUs, qint64 wallUs)
{
    return wallUs > 0 && cpuUs >= 0 ? 100.0 * double(cpuUs) / double(wallUs) : -1;
}
