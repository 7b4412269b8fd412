// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

#include <memory>

class QSocketNotifier;

// A one-shot wake-up at a CLOCK_MONOTONIC time to the microsecond, from the event loop: a
// timerfd, where a QTimer only counts whole milliseconds. A flood at a line's rate is due a byte
// every 174 us.
class WakeTimer : public QObject
{
    Q_OBJECT
public:
    explicit WakeTimer(QObject* parent = nullptr);
    ~WakeTimer() override;

    bool isValid() const { return m_fd >= 0; }
    // Replaces any wake-up still to come; a time already past wakes at once.
    void wakeAt(qint64 monotonicUs);
    void stop();

signals:
    void woken();

private:
    int m_fd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
};
