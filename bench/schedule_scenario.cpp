// SPDX-License-Identifier: MIT
#include "schedule_scenario.h"

#include "bench_clock.h"
#include "bench_device.h"
#include "bench_rig.h"
#include "timer_loop.h"
#include "varied_report.h"

#include <QEventLoop>
#include <QTimer>

ScheduleRun runSchedule(BenchRig& rig, TimerLoop& timerLoop, int intervalMs, int intervals)
{
    ScheduleRun run;
    run.intervalMs = intervalMs;
    TForm2& form = rig.form2();
    BenchDevice& device = rig.device();
    if (!device.answerWith(restReport()) || !device.recordPolls()) {
        run.error = QStringLiteral("the device did not answer its commands");
        return run;
    }
    const int timeoutMs = (intervals + 4) * intervalMs + 5000;
    const bool loopStarted = timerLoop.begin(intervalMs, intervals);

    QEventLoop loop;
    QTimer::singleShot(timeoutMs, &loop, [&] {
        run.error = QStringLiteral("only %1 polls").arg(device.recordedPolls().size());
        loop.quit();
    });
    // A poll written just before the change may still be read after it: the first one seen is
    // not counted. Ticks are counted in the tool, once the window's handler has sent the poll.
    const int firstTick = 2;
    const int lastTick = firstTick + intervals;
    int ticks = 0;
    run.sentUs.reserve(std::size_t(intervals) + 1);
    qint64 cpuAtFirst = 0;
    int answersAtFirst = 0;
    const auto connection = QObject::connect(form.Timer1, &PollTimer::timeout, &loop, [&] {
        ++ticks;
        if (ticks >= firstTick && ticks <= lastTick)
            run.sentUs.push_back(monotonicUs());
        if (ticks == firstTick) {
            cpuAtFirst = processCpuUs();
            answersAtFirst = rig.answersShown();
        } else if (ticks == lastTick) {
            run.cpuUs = processCpuUs() - cpuAtFirst;
            run.cycles = intervals;
            run.answers = rig.answersShown() - answersAtFirst;
        }
        // The device reads the newest poll a moment after this tick: it is there by the next.
        if (ticks > lastTick && device.recordedPolls().size() >= std::size_t(intervals) + 2)
            loop.quit();
    });
    if (!form.Timer1->isActive())
        form.Timer1->start();
    form.SpinEdit1Change(QString::number(intervalMs));
    loop.exec();
    QObject::disconnect(connection);

    const std::vector<qint64> seen = device.recordedPolls();
    if (seen.size() >= std::size_t(intervals) + 2)
        run.pollsUs.assign(seen.begin() + 1, seen.begin() + intervals + 2);
    if (loopStarted)
        run.loopUs = timerLoop.collect(timeoutMs);
    if (run.loopUs.empty())
        run.error += QStringLiteral(" the bare timer loop gave no ticks");
    return run;
}
