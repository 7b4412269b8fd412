// SPDX-License-Identifier: MIT
#pragma once

#include "byte_channel.h"

#include <QByteArray>

// A line that hands out the bytes put in waiting, as many as asked for, and keeps what was
// written.
class ScriptedChannel : public ByteChannel
{
public:
    QByteArray waiting;
    QByteArray written;
    bool muted = false;

    QByteArray readStr(qint64 count) override
    {
        QByteArray chunk = waiting.left(count);
        waiting.remove(0, chunk.size());
        return chunk;
    }
    qint64 write(const QByteArray& bytes) override
    {
        written.append(bytes);
        return bytes.size();
    }
    void discardWaiting() override
    {
        waiting.clear();
        muted = false;
    }
    void muteUntilDiscard() override { muted = true; }
};
