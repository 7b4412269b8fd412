// SPDX-License-Identifier: MIT
#pragma once

#include <QtGlobal>

// When the bytes of a flood at a set rate fall due, counted from its start: byte n (from 1) at
// n / rate seconds. With blocks, what fell due within a block goes out together at the block's
// end, as a USB adapter passes on a line's bytes in frames.
class FloodSchedule
{
public:
    // bytesPerSecond > 0; blockUs 0: every byte at its own time.
    FloodSchedule(int bytesPerSecond, int blockUs) : m_rate(bytesPerSecond), m_block(blockUs) {}

    void start(qint64 nowUs)
    {
        m_startUs = nowUs;
        m_sent = 0;
    }
    // How many bytes are due by nowUs and not yet taken; taking them moves the schedule on,
    // written or not.
    qint64 takeDue(qint64 nowUs);
    // When the next byte not yet taken falls due.
    qint64 nextDueUs() const;
    qint64 taken() const { return m_sent; }

private:
    qint64 blockUs() const { return m_block > 0 ? m_block : 1; }

    int m_rate;
    int m_block;
    qint64 m_startUs = 0;
    qint64 m_sent = 0;
};
