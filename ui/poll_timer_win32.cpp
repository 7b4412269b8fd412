// SPDX-License-Identifier: MIT
#include "poll_timer.h"

#include <QTimer>

#include <algorithm>

// Windows has no timerfd: Qt's precise timer, a multimedia timer there, keeps the schedule to a
// millisecond, which is the fallback the Linux timer uses where the kernel has none.
PollTimer::PollTimer(QObject* parent, Source) : QObject(parent)
{
    m_fallback = new QTimer(this);
    m_fallback->setTimerType(Qt::PreciseTimer);
    connect(m_fallback, &QTimer::timeout, this, &PollTimer::timeout);
}

PollTimer::~PollTimer() = default;

void PollTimer::setInterval(int ms)
{
    m_interval = std::max(ms, 0);
    m_fallback->setInterval(m_interval);
}

void PollTimer::start()
{
    m_fallback->start();
}

void PollTimer::start(int ms)
{
    setInterval(ms);
    start();
}

void PollTimer::stop()
{
    m_fallback->stop();
}

bool PollTimer::isActive() const
{
    return m_fallback->isActive();
}

int PollTimer::remainingTime() const
{
    return m_fallback->remainingTime();
}

void PollTimer::arm(int) {}

void PollTimer::expired() {}
