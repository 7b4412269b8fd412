// SPDX-License-Identifier: MIT
#include "poll_timer.h"

#include "poll_timer_ticker.h"

#include <QTimer>

#include <algorithm>

PollTimer::PollTimer(QObject* parent, Source source) : QObject(parent)
{
    if (source == Source::Kernel)
        m_ticker = PollTimerTicker::create(this, [this] { ticked(); });
    if (m_ticker)
        return;
    m_fallback = new QTimer(this);
    m_fallback->setTimerType(Qt::PreciseTimer);
    connect(m_fallback, &QTimer::timeout, this, &PollTimer::timeout);
}

PollTimer::~PollTimer() = default;

void PollTimer::setInterval(int ms)
{
    m_interval = std::max(ms, 0);
    if (m_fallback)
        m_fallback->setInterval(m_interval);
    else if (m_active)
        m_ticker->arm(m_interval);
}

void PollTimer::start()
{
    if (m_fallback) {
        m_fallback->start();
        return;
    }
    m_active = true;
    m_ticker->arm(m_interval);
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
    m_ticker->disarm();
}

bool PollTimer::isActive() const
{
    return m_fallback ? m_fallback->isActive() : m_active;
}

int PollTimer::remainingTime() const
{
    if (m_fallback)
        return m_fallback->remainingTime();
    return m_active ? m_ticker->remainingTime() : -1;
}

void PollTimer::ticked()
{
    // A tick read after a stop belongs to no run.
    if (m_active)
        emit timeout();
}
