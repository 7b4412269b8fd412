// SPDX-License-Identifier: MIT
#include "timer_loop.h"

#include "cpu_time.h"

#include <cstdint>

#include <sys/timerfd.h>
#include <unistd.h>

namespace
{
constexpr int kMaxTicks = 4096;
}

struct TimerLoopShared {
    int intervalUs = 0;
    int ticks = 0;
    int recorded = 0;
    qint64 wakeUs[kMaxTicks + 1] = {};
};

namespace
{
int runLoop(TimerLoopShared& shared, int requestFd, int doneFd)
{
    const int timer = ::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC);
    if (timer < 0)
        return 1;
    char request = 0;
    while (::read(requestFd, &request, 1) == 1) {
        const long ns = long(shared.intervalUs) * 1000;
        const timespec period{ns / 1000000000, ns % 1000000000};
        const itimerspec schedule{period, period};
        ::timerfd_settime(timer, 0, &schedule, nullptr);
        shared.recorded = 0;
        for (int i = 0; i <= shared.ticks && i <= kMaxTicks; ++i) {
            std::uint64_t expirations = 0;
            if (::read(timer, &expirations, sizeof expirations) != sizeof expirations)
                break;
            shared.wakeUs[i] = monotonicUs();
            shared.recorded = i + 1;
        }
        const itimerspec off{};
        ::timerfd_settime(timer, 0, &off, nullptr);
        if (::write(doneFd, "d", 1) != 1)
            break;
    }
    return 0;
}
} // namespace

TimerLoop::~TimerLoop()
{
    m_child.end();
    unmapShared(m_shared);
}

bool TimerLoop::start()
{
    m_shared = mapShared<TimerLoopShared>();
    TimerLoopShared* shared = m_shared;
    return shared && m_child.fork([shared](int requestFd, int doneFd) {
        return runLoop(*shared, requestFd, doneFd);
    });
}

bool TimerLoop::begin(int intervalMs, int ticks)
{
    if (m_child.pid <= 0 || ticks > kMaxTicks)
        return false;
    m_shared->intervalUs = intervalMs * 1000;
    m_shared->ticks = ticks;
    return ::write(m_child.toChild, "b", 1) == 1;
}

std::vector<qint64> TimerLoop::collect(int timeoutMs)
{
    if (!m_child.awaitReply(timeoutMs))
        return {};
    return std::vector<qint64>(m_shared->wakeUs, m_shared->wakeUs + m_shared->recorded);
}
