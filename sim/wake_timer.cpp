// SPDX-License-Identifier: MIT
#include "wake_timer.h"

#include <QSocketNotifier>

#include <cstdint>

#include <sys/timerfd.h>
#include <unistd.h>

WakeTimer::WakeTimer(QObject* parent) : QObject(parent)
{
    m_fd = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (m_fd < 0)
        return;
    m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] {
        std::uint64_t expirations = 0;
        // Rearming resets the count: a notification queued before a stop reads nothing.
        if (::read(m_fd, &expirations, sizeof expirations) == sizeof expirations)
            emit woken();
    });
}

WakeTimer::~WakeTimer()
{
    m_notifier.reset();
    if (m_fd >= 0)
        ::close(m_fd);
}

void WakeTimer::wakeAt(qint64 monotonicUs)
{
    if (m_fd < 0)
        return;
    // A zero time would disarm the timer rather than wake it.
    const qint64 us = monotonicUs > 0 ? monotonicUs : 1;
    itimerspec at{};
    at.it_value = {time_t(us / 1000000), long(us % 1000000) * 1000};
    ::timerfd_settime(m_fd, TFD_TIMER_ABSTIME, &at, nullptr);
}

void WakeTimer::stop()
{
    if (m_fd < 0)
        return;
    const itimerspec off{};
    ::timerfd_settime(m_fd, 0, &off, nullptr);
}
