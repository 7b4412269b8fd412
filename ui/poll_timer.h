// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

#include <memory>

class PollTimerTicker;
class QTimer;

// A periodic timer that keeps time to well under a millisecond: Qt's own timers wait in whole
// milliseconds. Where the system can, the kernel keeps the schedule (a timerfd on Linux), so
// ticks do not drift with the work done in each slot; elsewhere Qt's precise timer does. The
// calls are those of QTimer that the windows use, with the same meaning.
class PollTimer : public QObject
{
    Q_OBJECT
public:
    // Kernel: the system's schedule, falling back to Qt's precise timer where it has none.
    enum class Source { Kernel, QtTimer };
    explicit PollTimer(QObject* parent = nullptr, Source source = Source::Kernel);
    ~PollTimer() override;

    // Restarts a running timer, as QTimer does, even when the interval is the same.
    void setInterval(int ms);
    int interval() const { return m_interval; }
    void start();
    void start(int ms);
    void stop();
    bool isActive() const;
    // Milliseconds to the next tick, -1 when inactive.
    int remainingTime() const;

signals:
    void timeout();

private:
    void ticked();

    int m_interval = 0;
    bool m_active = false;
    std::unique_ptr<PollTimerTicker> m_ticker;
    QTimer* m_fallback = nullptr;
};
