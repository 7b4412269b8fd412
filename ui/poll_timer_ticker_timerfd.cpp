// SPDX-License-Identifier: MIT
#include "poll_timer_ticker.h"

#include <QSocketNotifier>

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

class TimerFdTicker : public PollTimerTicker
{
public:
    TimerFdTicker(int fd, QObject* owner, std::function<void()> tick)
        : m_fd(fd), m_notifier(fd, QSocketNotifier::Read, owner), m_tick(std::move(tick))
    {
        QObject::connect(&m_notifier, &QSocketNotifier::activated, owner, [this] { expired(); });
    }

    ~TimerFdTicker() override
    {
        // The notifier must not watch a closed descriptor.
        m_notifier.setEnabled(false);
        ::close(m_fd);
    }

    void arm(int ms) override
    {
        // The kernel counts each next tick from the previous one, not from when it was read.
        const itimerspec schedule{toTimespec(ms), toTimespec(ms)};
        timerfd_settime(m_fd, 0, &schedule, nullptr);
    }

    void disarm() override
    {
        const itimerspec off{};
        timerfd_settime(m_fd, 0, &off, nullptr);
    }

    int remainingTime() const override
    {
        itimerspec now{};
        if (timerfd_gettime(m_fd, &now) != 0)
            return -1;
        const qint64 ns = qint64(now.it_value.tv_sec) * 1000000000 + now.it_value.tv_nsec;
        return int((ns + 999999) / 1000000);
    }

private:
    void expired()
    {
        std::uint64_t expirations = 0;
        // Rearming resets the count, so a notification queued before a stop or restart reads
        // nothing. Ticks missed while the loop was blocked are not made up in a burst.
        if (::read(m_fd, &expirations, sizeof expirations) == sizeof expirations)
            m_tick();
    }

    int m_fd;
    // A child of the owner for as long as the ticker lives: it leaves the owner when destroyed.
    QSocketNotifier m_notifier;
    std::function<void()> m_tick;
};

} // namespace

std::unique_ptr<PollTimerTicker> PollTimerTicker::create(QObject* owner, std::function<void()> tick)
{
    const int fd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd < 0)
        return nullptr;
    return std::make_unique<TimerFdTicker>(fd, owner, std::move(tick));
}
