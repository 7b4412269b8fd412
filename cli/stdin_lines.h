// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QString>

// The lines typed on standard input, one signal each, from the event loop: the guided test's
// keys. A thread of its own waits on the input, so that nothing in the run loop does; it is never
// joined, since a read on a terminal cannot be called off, and goes with the process.
class StdinLines : public QObject
{
    Q_OBJECT
public:
    // Starts reading; made once and kept for the process's life, so a late line has a receiver.
    static StdinLines& start();

signals:
    void line(const QString& text);
    void ended();

private:
    StdinLines() = default;
};
