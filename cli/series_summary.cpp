// SPDX-License-Identifier: MIT
#include "series_summary.h"

#include "median.h"

#include <algorithm>
#include <bit>

namespace
{
constexpr int kExactBits = std::countr_zero(quint64(SeriesHistogram::kExactBelow));
constexpr int kStepBits = std::countr_zero(quint64(SeriesHistogram::kStepsPerDoubling));
constexpr int kDoublings = std::countr_zero(quint64(SeriesHistogram::kCountedBelow)) - kExactBits;
constexpr std::size_t kCounts = std::size_t(SeriesHistogram::kExactBelow) +
                                std::size_t(kDoublings) * SeriesHistogram::kStepsPerDoubling;

std::size_t countFor(qint64 value)
{
    if (value < SeriesHistogram::kExactBelow)
        return std::size_t(std::max<qint64>(value, 0));
    if (value >= SeriesHistogram::kCountedBelow)
        return kCounts - 1;
    const int doubling = std::bit_width(quint64(value)) - 1;
    const quint64 step =
        (quint64(value) >> (doubling - kStepBits)) & (SeriesHistogram::kStepsPerDoubling - 1);
    return std::size_t(SeriesHistogram::kExactBelow) +
           std::size_t(doubling - kExactBits) * SeriesHistogram::kStepsPerDoubling + step;
}

// The middle of the values a count stands for, rounded down.
qint64 valueFor(std::size_t count)
{
    if (count < std::size_t(SeriesHistogram::kExactBelow))
        return qint64(count);
    const std::size_t above = count - std::size_t(SeriesHistogram::kExactBelow);
    const int doubling = kExactBits + int(above / SeriesHistogram::kStepsPerDoubling);
    const qint64 step = qint64(above % SeriesHistogram::kStepsPerDoubling);
    const int width = doubling - kStepBits;
    const qint64 first = (SeriesHistogram::kStepsPerDoubling + step) << width;
    return first + ((qint64(1) << width) - 1) / 2;
}
} // namespace

SeriesSummary summarizeSeries(std::vector<qint64> values)
{
    SeriesSummary s;
    if (values.empty())
        return s;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    const MiddleRanks middle = middleRanks(n);
    s.median = halfwayBetween(values[middle.lower], values[middle.upper]);
    // Nearest rank: the smallest value that at least 99% of the values do not exceed.
    const std::size_t rank = (99 * n + 99) / 100;
    s.p99 = values[std::max<std::size_t>(rank, 1) - 1];
    s.max = values.back();
    return s;
}

void SeriesHistogram::push_back(qint64 value)
{
    if (counts.empty())
        counts.assign(kCounts, 0);
    ++counts[countFor(value)];
    lowest = n == 0 ? value : std::min(lowest, value);
    highest = n == 0 ? value : std::max(highest, value);
    ++n;
}

qint64 SeriesHistogram::valueAt(qint64 rank) const
{
    if (n == 0)
        return 0;
    rank = std::clamp<qint64>(rank, 0, n - 1);
    if (rank == n - 1)
        return highest;
    quint64 seen = 0;
    for (std::size_t i = 0; i < counts.size(); ++i) {
        seen += counts[i];
        if (seen > quint64(rank))
            return std::clamp(valueFor(i), lowest, highest);
    }
    return highest;
}

std::size_t SeriesHistogram::bytes() const
{
    return counts.capacity() * sizeof(quint64);
}

SeriesSummary summarizeSeries(const SeriesHistogram& values)
{
    SeriesSummary s;
    const qint64 n = values.size();
    if (n == 0)
        return s;
    const MiddleRanks middle = middleRanks(std::size_t(n));
    s.median =
        halfwayBetween(values.valueAt(qint64(middle.lower)), values.valueAt(qint64(middle.upper)));
    const qint64 rank = (99 * n + 99) / 100;
    s.p99 = values.valueAt(std::max<qint64>(rank, 1) - 1);
    s.max = values.max();
    return s;
}
