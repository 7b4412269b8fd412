// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

// Keeps simulated time in step with the wall clock: a run may catch up with real time but never
// go ahead of it by more than the step that crosses it. After a stall longer than maxLagUs (the
// process was stopped, the machine was busy) the lost time is given up instead of raced through.
class PacedClock
{
public:
    explicit PacedClock(std::int64_t maxLagUs = 200000) : m_maxLagUs(maxLagUs) {}

    void start(std::int64_t nowUs, std::uint64_t cycle);
    // The cycle that real time has reached now; past a long stall the clock is re-based first.
    std::uint64_t targetCycle(std::int64_t nowUs, std::uint64_t cycle);
    int stalls() const { return m_stalls; }

private:
    std::int64_t m_maxLagUs;
    std::int64_t m_startUs = 0;
    std::uint64_t m_startCycle = 0;
    int m_stalls = 0;
};
