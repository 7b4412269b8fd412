// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <memory>

class QObject;

// The one piece of the poll timer that depends on the system: a periodic tick that the kernel
// keeps, so that ticks do not drift with the work done in each slot.
class PollTimerTicker
{
public:
    virtual ~PollTimerTicker() = default;

    // Relative to now, periodic from then on; 0 ms ticks as soon as the loop is free.
    virtual void arm(int ms) = 0;
    virtual void disarm() = 0;
    // Milliseconds to the next tick, rounded up; -1 when that cannot be told.
    virtual int remainingTime() const = 0;

    // Null where the system keeps no such schedule. tick runs from owner's event loop.
    static std::unique_ptr<PollTimerTicker> create(QObject* owner, std::function<void()> tick);
};
