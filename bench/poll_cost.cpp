// SPDX-License-Identifier: MIT
#include "poll_cost.h"

#include "bench_device.h"
#include "bench_rig.h"
#include "paint_counter.h"

#include <QEventLoop>
#include <QTimer>

// Spins a local event loop while the poll timer ticks, takes readings at tick `warmup` and reports
// their growth at tick `warmup + polls`. `warmup` must be at least 1, because ticks are counted
// from 1. On a timeout `polls` stays 0, so the per-poll figures come out as -1. The timer is left
// running.
PollCost measurePollCost(BenchRig& rig, pid_t serverPid, int warmup, int polls,
                         PaintCounter* paints)
{
    PollCost run;
    PollTimer* timer = rig.form2().Timer1;
    QEventLoop loop;
    // With 10 + 100 ticks at 100 ms this allows 112 * 100 + 5000 = 16200 ms. Having `loop` as
    // context cancels it on return, before its captured locals are gone.
    QTimer::singleShot((warmup + polls + 2) * timer->interval() + 5000, &loop, [&] {
        run.error = QStringLiteral("the poll timer stopped ticking");
        loop.quit();
    });
    CostMeter meter(serverPid);
    int ticks = 0;
    int answersAtStart = 0;
    qint64 notificationsAtStart = 0;
    qint64 bytesAtStart = 0;
    const auto connection = QObject::connect(timer, &PollTimer::timeout, &loop, [&] {
        ++ticks;
        if (ticks == warmup) {
            answersAtStart = rig.answersShown();
            notificationsAtStart = rig.notifications();
            bytesAtStart = rig.device().floodBytes();
            if (paints)
                paints->start();
            meter.begin();
        } else if (ticks == warmup + polls) {
            run.cost = meter.end();
            if (paints)
                paints->stop();
            run.polls = polls;
            run.answers = rig.answersShown() - answersAtStart;
            run.notifications = rig.notifications() - notificationsAtStart;
            run.deviceBytes = rig.device().floodBytes() - bytesAtStart;
            loop.quit();
        }
    });
    if (!timer->isActive())
        timer->start();
    loop.exec();
    QObject::disconnect(connection);
    return run;
}
