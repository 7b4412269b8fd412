// SPDX-License-Identifier: MIT
#include "timer_loop.h"

#include "bench_clock.h"
#include "child_process.h"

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
    while (::read(requestFd, &request, 1) == 1 && request == 'b') {
        const long ns = long(shared.intervalUs) * 1000;
        const itimerspec period{{ns / 1000000000, ns % 1000000000},
                                {ns / 1000000000, ns % 1000000000}};
        ::timerfd_settime(timer, 0, &period, nullptr);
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
        const char done = 'd';
        if (::write(doneFd, &done, 1) != 1)
            break;
    }
    return 0;
}
} // namespace

TimerLoop::TimerLoop() = default;

TimerLoop::~TimerLoop()
{
    stop();
}

bool TimerLoop::start()
{
    m_shared = mapShared<TimerLoopShared>();
    if (!m_shared)
        return false;
    TimerLoopShared* shared = m_shared;
    PipedChild child;
    if (!forkPipedChild(child, [shared](int requestFd, int doneFd) {
            return runLoop(*shared, requestFd, doneFd);
        }))
        return false;
    m_pid = child.pid;
    m_requestFd = child.toChild;
    m_doneFd = child.fromChild;
    return m_pid > 0;
}

void TimerLoop::stop()
{
    if (m_requestFd >= 0)
        ::close(m_requestFd); // the loop ends when its request pipe does
    m_requestFd = -1;
    endChild(m_pid);
    m_pid = -1;
    if (m_doneFd >= 0)
        ::close(m_doneFd);
    m_doneFd = -1;
    unmapShared(m_shared);
}

bool TimerLoop::begin(int intervalMs, int ticks)
{
    if (m_pid <= 0 || ticks > kMaxTicks)
        return false;
    m_shared->intervalUs = intervalMs * 1000;
    m_shared->ticks = ticks;
    const char request = 'b';
    return ::write(m_requestFd, &request, 1) == 1;
}

std::vector<qint64> TimerLoop::collect(int timeoutMs)
{
    if (m_pid <= 0 || !waitReadable(m_doneFd, timeoutMs))
        return {};
    char done = 0;
    if (::read(m_doneFd, &done, 1) != 1)
        return {};
    return std::vector<qint64>(m_shared->wakeUs, m_shared->wakeUs + m_shared->recorded);
}
