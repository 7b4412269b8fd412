// SPDX-License-Identifier: MIT
#pragma once

#include "avr_board.h"

#include <cstdint>

// Keeps simulated time in step with the wall clock: a run may catch up with real time but never
// go ahead of it by more than the step that crosses it. After a stall longer than maxLagUs (the
// process was stopped, the machine was busy) the lost time is given up instead of raced through.
class PacedClock
{
public:
    static constexpr std::int64_t kDefaultMaxLagUs = 200000;

    explicit PacedClock(std::int64_t maxLagUs = kDefaultMaxLagUs,
                        std::uint32_t frequency = AvrBoard::kDefaultFrequency)
        : m_maxLagUs(maxLagUs), m_cyclesPerUs(frequency / 1e6)
    {
    }

    void start(std::int64_t nowUs, std::uint64_t cycle);
    // The cycle that real time has reached now; past a long stall the clock is re-based first.
    std::uint64_t targetCycle(std::int64_t nowUs, std::uint64_t cycle);
    // How far the board at cycle is behind real time now, in microseconds (0 when it is not);
    // the clock is left as it is.
    std::int64_t behindUs(std::int64_t nowUs, std::uint64_t cycle) const;
    int stalls() const { return m_stalls; }

private:
    std::int64_t m_maxLagUs;
    double m_cyclesPerUs;
    std::int64_t m_startUs = 0;
    std::uint64_t m_startCycle = 0;
    int m_stalls = 0;
};
