// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

class QSocketNotifier;
class QTimer;

// A periodic timer that keeps time to well under a millisecond: Qt's own timers wait in whole
// milliseconds. On Linux the kernel keeps the schedule (a timerfd), so ticks do not drift with the
// work done in each slot. The calls are those of QTimer that the windows use, with the same
// meaning.
class PollTimer : public QObject
{
    Q_OBJECT
public:
    // Kernel: a timerfd, falling back to Qt's precise timer where the system has none.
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
    void arm(int ms);
    void expired();

    int m_fd = -1;
    int m_interval = 0;
    bool m_active = false;
    QSocketNotifier* m_notifier = nullptr;
    QTimer* m_fallback = nullptr;
};
