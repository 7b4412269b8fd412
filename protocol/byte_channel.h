// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>

// The two things the protocol needs of a line to the device. The serial link is one; tests use a
// scripted one.
class ByteChannel
{
public:
    virtual ~ByteChannel() = default;
    // What is waiting, up to count bytes, never waiting for more.
    virtual QByteArray readStr(qint64 count) = 0;
    // Returns the number of bytes written; fewer after a time-out.
    virtual qint64 write(const QByteArray& bytes) = 0;
    // Drops whatever has arrived and not been read yet.
    virtual void discardWaiting() = 0;
    // Nothing that arrives from now on is wanted until the next discardWaiting(): the line need
    // not wake its reader for it.
    virtual void muteUntilDiscard() = 0;
};
