// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <utility>

// The house's one median: of n sorted values, the ones at the ranks (n - 1) / 2 and n / 2
// (counted from 0; the same rank twice for an odd n), and halfway between them, rounded down for
// whole numbers. Where only a value that occurred will do, the lower of the two is the median.

struct MiddleRanks {
    std::size_t lower = 0;
    std::size_t upper = 0;
};

// For n > 0.
constexpr MiddleRanks middleRanks(std::size_t n)
{
    return {(n - 1) / 2, n / 2};
}

// Halfway between the two middle values, lower <= upper; rounded down for whole numbers.
template <typename T> constexpr T halfwayBetween(T lower, T upper)
{
    return lower + (upper - lower) / 2;
}

// The two middle values of a range that is not empty, found in place: the range is reordered.
template <typename It> auto middlePair(It first, It last)
{
    const MiddleRanks ranks = middleRanks(std::size_t(std::distance(first, last)));
    const It upper = first + std::ptrdiff_t(ranks.upper);
    std::nth_element(first, upper, last);
    const auto upperValue = *upper;
    // Below the upper middle everything is no larger: the lower middle is the largest there.
    const auto lowerValue =
        ranks.lower == ranks.upper ? upperValue : *std::max_element(first, upper);
    return std::pair{lowerValue, upperValue};
}

// The median of a range that is not empty, reordering it.
template <typename It> auto medianOf(It first, It last)
{
    const auto [lower, upper] = middlePair(first, last);
    return halfwayBetween(lower, upper);
}

// The lower middle of a range that is not empty, reordering it: a value that occurred.
template <typename It> auto lowerMedianOf(It first, It last)
{
    return middlePair(first, last).first;
}
