// SPDX-License-Identifier: MIT
#include "poll_timer.h"

#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cstdint>

#include <sys/timerfd.h>
#include <unistd.h>

namespace
{

timespec toTimespec(int ms)
{
    // A zero it_value would disarm the timer; a zero interval means "as soon as the loop is free".
    if (ms <= 0)
        return {0, 1};
    return {ms / 1000, long(ms % 1000) * 1000000L};
}

} // namespace

PollTimer::PollTimer(QObject* parent, Source source) : QObject(parent)
{
    if (source == Source::Kernel)
        m_fd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (m_fd < 0) {
        m_fallback = new QTimer(this);
        m_fallback->setTimerType(Qt::PreciseTimer);
        connect(m_fallback, &QTimer::timeout, this, &PollTimer::timeout);
        return;
    }
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &PollTimer::expired);
}

PollTimer::~PollTimer()
{
    if (m_fd >= 0) {
        // The notifier must not watch a closed descriptor.
        delete m_notifier;
        ::close(m_fd);
    }
}

void PollTimer::setInterval(int ms)
{
    m_interval = std::max(ms, 0);
    if (m_fallback)
        m_fallback->setInterval(m_interval);
    else if (m_active)
        arm(m_interval);
}

void PollTimer::start()
{
    if (m_fallback) {
        m_fallback->start();
        return;
    }
    m_active = true;
    arm(m_interval);
}

void PollTimer::start(int ms)
{
    setInterval(ms);
    start();
}

void PollTimer::stop()
{
    if (m_fallback) {
        m_fallback->stop();
        return;
    }
    m_active = false;
    const itimerspec off{};
    timerfd_settime(m_fd, 0, &off, nullptr);
}

bool PollTimer::isActive() const
{
    return m_fallback ? m_fallback->isActive() : m_active;
}

int PollTimer::remainingTime() const
{
    if (m_fallback)
        return m_fallback->remainingTime();
    if (!m_active)
        return -1;
    itimerspec now{};
    if (timerfd_gettime(m_fd, &now) != 0)
        return -1;
    const qint64 ns = qint64(now.it_value.tv_sec) * 1000000000 + now.it_value.tv_nsec;
    return int((ns + 999999) / 1000000);
}

void PollTimer::arm(int ms)
{
    // Relative to now, periodic from then on: the kernel counts each next tick from the previous
    // one, not from when it was read.
    const itimerspec schedule{toTimespec(ms), toTimespec(ms)};
    timerfd_settime(m_fd, 0, &schedule, nullptr);
}

void PollTimer::expired()
{
    std::uint64_t expirations = 0;
    // Rearming resets the count, so a notification queued before a stop or restart reads nothing.
    if (::read(m_fd, &expirations, sizeof expirations) != sizeof expirations || !m_active)
        return;
    // Ticks missed while the loop was blocked are not made up in a burst: one poll is enough.
    emit timeout();
}
