// SPDX-License-Identifier: MIT
#pragma once

#include <QtGlobal>

#include <cstddef>
#include <vector>

// The figures a series of times is reported by, in the series' own unit.
struct SeriesSummary {
    qint64 median = 0;
    qint64 p99 = 0;
    qint64 max = 0;
};

// Median (median.h: of the middle two for an even count, rounded down), 99th percentile by
// nearest rank, maximum; all 0 for no values.
SeriesSummary summarizeSeries(std::vector<qint64> values);

// A series of times kept as counts, so that a run of any length takes the same memory: one count
// per value below kExactBelow, then kStepsPerDoubling counts for each doubling above it. A figure
// from below kExactBelow is exact; one above it is within 1/(2 * kStepsPerDoubling) of the value,
// and the maximum is always exact. It takes values as the vector it stands in for, so that a
// tally's callers read the same.
class SeriesHistogram
{
public:
    static constexpr qint64 kExactBelow = qint64(1) << 14;
    static constexpr int kStepsPerDoubling = 64;
    // Values from here on share the last count (in microseconds, some 12 days).
    static constexpr qint64 kCountedBelow = qint64(1) << 40;

    void push_back(qint64 value);
    template <typename It> void assign(It first, It last)
    {
        *this = SeriesHistogram{};
        for (; first != last; ++first)
            push_back(*first);
    }
    bool empty() const { return n == 0; }
    qint64 size() const { return n; }
    qint64 max() const { return highest; }
    // The value at a rank counted from 0 in the sorted series, to the histogram's precision.
    qint64 valueAt(qint64 rank) const;
    // What the counts take, however many values went in.
    std::size_t bytes() const;

private:
    std::vector<quint64> counts; // taken at the first value
    qint64 n = 0;
    qint64 lowest = 0;
    qint64 highest = 0;
};

// The same figures by the same rules, from the histogram.
SeriesSummary summarizeSeries(const SeriesHistogram& values);
