// SPDX-License-Identifier: MIT
#include "paced_clock.h"

#include "avr_board.h"

void PacedClock::start(std::int64_t nowUs, std::uint64_t cycle)
{
    m_startUs = nowUs;
    m_startCycle = cycle;
}

std::uint64_t PacedClock::targetCycle(std::int64_t nowUs, std::uint64_t cycle)
{
    std::uint64_t target = m_startCycle + AvrBoard::usToCycles(double(nowUs - m_startUs));
    if (target > cycle && target - cycle > AvrBoard::usToCycles(double(m_maxLagUs))) {
        ++m_stalls;
        start(nowUs, cycle);
        target = cycle;
    }
    return target;
}
