// SPDX-License-Identifier: MIT
#include "series_summary.h"

#include <algorithm>

SeriesSummary summarizeSeries(std::vector<qint64> values)
{
    SeriesSummary s;
    if (values.empty())
        return s;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    const qint64 lo = values[(n - 1) / 2];
    const qint64 hi = values[n / 2];
    s.median = lo + (hi - lo) / 2;
    // Nearest rank: the smallest value that at least 99% of the values do not exceed.
    const std::size_t rank = (99 * n + 99) / 100;
    s.p99 = values[std::max<std::size_t>(rank, 1) - 1];
    s.max = values.back();
    return s;
}
