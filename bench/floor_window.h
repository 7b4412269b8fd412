// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

class QTimer;

// The least a poll at rest must draw, as a program of its own: a bare window of the monitor
// window's size with one circle where the activity indicator is, turned red and back at every
// tick. Red is drawn before the tick returns, neutral once the event loop is free again, as the
// answer would bring it.
class FloorWindow : public QWidget
{
    Q_OBJECT
public:
    explicit FloorWindow(int intervalMs);

    void start() const;
    int flashes() const { return m_flashes; }

signals:
    void flashed();

private:
    class Circle;
    void flash();

    Circle* m_circle;
    QTimer* m_timer;
    int m_flashes = 0;
};
