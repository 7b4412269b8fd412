// SPDX-License-Identifier: MIT
#include "pressure_ranges.h"

#include <algorithm>

void PressureRanges::take(const std::array<std::uint8_t, kPressureCount>& pressures)
{
    for (std::size_t i = 0; i < pressures.size(); ++i) {
        const int value = pressures[i];
        if (value == 0)
            continue;
        PressureRange& range = m_ranges[i];
        range.lowest = range.lowest < 0 ? value : std::min(range.lowest, value);
        range.highest = std::max(range.highest, value);
        range.bandsSeen |= bandBit(pressureBand(std::uint8_t(value)));
    }
}
