// SPDX-License-Identifier: MIT
#include "flood_schedule.h"

qint64 FloodSchedule::takeDue(qint64 nowUs)
{
    qint64 elapsed = nowUs - m_startUs;
    if (elapsed <= 0)
        return 0;
    elapsed -= elapsed % blockUs();
    const qint64 due = elapsed * m_rate / 1000000;
    if (due <= m_sent)
        return 0;
    const qint64 count = due - m_sent;
    m_sent = due;
    return count;
}

qint64 FloodSchedule::nextDueUs() const
{
    // The first microsecond at which byte m_sent + 1 is whole: ceil((m_sent + 1) / rate).
    const qint64 byteUs = ((m_sent + 1) * 1000000 + m_rate - 1) / m_rate;
    const qint64 block = blockUs();
    return m_startUs + (byteUs + block - 1) / block * block;
}
