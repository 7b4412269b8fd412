// SPDX-License-Identifier: MIT
#include "stats.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

qint64 percentile(const std::vector<qint64>& sorted, double p)
{
    if (sorted.empty())
        return 0;
    const auto n = double(sorted.size());
    // The small slack keeps p * n from rounding up past an exact rank (99 % of 100 is 99).
    auto rank = qsizetype(std::ceil(p / 100.0 * n - 1e-9));
    rank = std::clamp<qsizetype>(rank, 1, qsizetype(sorted.size()));
    return sorted[std::size_t(rank - 1)];
}

Summary summarize(std::vector<qint64> values)
{
    Summary s;
    if (values.empty())
        return s;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    s.n = qsizetype(n);
    const qint64 lo = values[(n - 1) / 2];
    const qint64 hi = values[n / 2];
    s.median = lo + (hi - lo) / 2;
    s.p99 = percentile(values, 99.0);
    s.max = values.back();
    return s;
}

std::vector<qint64> intervalErrors(const std::vector<qint64>& timestamps, qint64 setInterval)
{
    std::vector<qint64> errors;
    for (std::size_t i = 1; i < timestamps.size(); ++i)
        errors.push_back(std::llabs(timestamps[i] - timestamps[i - 1] - setInterval));
    return errors;
}

double meanOfPresent(const std::vector<double>& figures)
{
    double sum = 0;
    int count = 0;
    for (const double f : figures) {
        if (f >= 0) {
            sum += f;
            ++count;
        }
    }
    return count > 0 ? sum / count : -1;
}

double medianOfPresent(std::vector<double> figures)
{
    figures.erase(std::remove_if(figures.begin(), figures.end(), [](double f) { return f < 0; }),
                  figures.end());
    if (figures.empty())
        return -1;
    std::sort(figures.begin(), figures.end());
    const std::size_t n = figures.size();
    return (figures[(n - 1) / 2] + figures[n / 2]) / 2;
}

double ratioOfPresent(double a, double b)
{
    return a >= 0 && b > 0 ? a / b : -1;
}

double percentOfCore(qint64 cpuUs, qint64 wallUs)
{
    return wallUs > 0 && cpuUs >= 0 ? 100.0 * double(cpuUs) / double(wallUs) : -1;
}
