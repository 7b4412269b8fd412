// SPDX-License-Identifier: MIT
#include "paced_clock.h"

void PacedClock::start(std::int64_t nowUs, std::uint64_t cycle)
{
    m_startUs = nowUs;
    m_startCycle = cycle;
}

std::uint64_t PacedClock::targetCycle(std::int64_t nowUs, std::uint64_t cycle)
{
    std::uint64_t target = m_startCycle + std::uint64_t(double(nowUs - m_startUs) * m_cyclesPerUs);
    if (target > cycle && target - cycle > std::uint64_t(double(m_maxLagUs) * m_cyclesPerUs)) {
        ++m_stalls;
        start(nowUs, cycle);
        target = cycle;
    }
    return target;
}

std::int64_t PacedClock::behindUs(std::int64_t nowUs, std::uint64_t cycle) const
{
    const double boardUs = double(cycle - m_startCycle) / m_cyclesPerUs;
    const double behind = double(nowUs - m_startUs) - boardUs;
    return behind > 0 ? std::int64_t(behind) : 0;
}
