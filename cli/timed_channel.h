// SPDX-License-Identifier: MIT
#pragma once

#include "byte_channel.h"

#include <QElapsedTimer>

// The line as the receive state uses it, passed through, with what the latest write took and
// when it was done by the given clock: the start of a poll's answer time.
class TimedChannel : public ByteChannel
{
public:
    TimedChannel(ByteChannel& line, const QElapsedTimer& clock) : m_line(line), m_clock(clock) {}

    QByteArray readStr(qint64 count) override { return m_line.readStr(count); }
    qint64 write(const QByteArray& bytes) override
    {
        written = m_line.write(bytes);
        // Taken once the bytes are on their way: reopening a replugged port may come first, and
        // that is no part of the adapter's answer time.
        writtenAtNs = m_clock.nsecsElapsed();
        return written;
    }
    void discardWaiting() override { m_line.discardWaiting(); }
    void muteUntilDiscard() override { m_line.muteUntilDiscard(); }

    qint64 written = 0;
    qint64 writtenAtNs = 0;

private:
    ByteChannel& m_line;
    const QElapsedTimer& m_clock;
};
