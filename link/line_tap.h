// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>

// The one place every byte on the line passes: what the program wrote to the adapter and what
// it read from it, chunk by chunk as the link handled them, and what happened to the line
// itself. The link calls it on the thread the link runs on.
class LineTap
{
public:
    enum class Direction { Written, Read };
    virtual ~LineTap() = default;
    virtual void chunk(Direction direction, const QByteArray& bytes) = 0;
    // The line opened, went away, reopened or closed: a word and the port's name.
    virtual void lineEvent(const QByteArray& what) = 0;
};
