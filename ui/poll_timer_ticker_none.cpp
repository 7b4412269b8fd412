// SPDX-License-Identifier: MIT
#include "poll_timer_ticker.h"

// Windows has no timerfd: Qt's precise timer, a multimedia timer there, keeps the schedule to a
// millisecond.
std::unique_ptr<PollTimerTicker> PollTimerTicker::create(QObject*, std::function<void()>)
{
    return nullptr;
}
