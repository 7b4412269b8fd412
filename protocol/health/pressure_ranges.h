// SPDX-License-Identifier: MIT
#pragma once

#include "adapter_protocol.h"
#include "pressure_band.h"

#include <array>
#include <cstdint>

// The lightest and hardest press of each of the 12 buttons and the bands each has been read in,
// since the last reset. Released (00) is no press: a button that has not been pressed has no
// lightest or hardest press yet.
struct PressureRange {
    int lowest = -1;
    int highest = -1;
    std::uint8_t bandsSeen = 0; // bandBit() of each band
    friend bool operator==(const PressureRange&, const PressureRange&) = default;
};

class PressureRanges
{
public:
    void take(const std::array<std::uint8_t, kPressureCount>& pressures);
    void reset() { m_ranges = {}; }
    const PressureRange& operator[](int button) const { return m_ranges[std::size_t(button)]; }

private:
    std::array<PressureRange, kPressureCount> m_ranges{};
};
