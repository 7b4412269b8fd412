// SPDX-License-Identifier: MIT
// schedule: how well the tool keeps its poll interval, beside a bare timerfd loop.
#include "answer_sequences.h"
#include "bench_device.h"
#include "connected_windows.h"
#include "cpu_time.h"
#include "scenarios.h"
#include "stats.h"
#include "timer_loop.h"
#include "write_clock.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

namespace
{
struct ScheduleRun {
    std::vector<qint64> seenUs; // when the device read each counted poll
    std::vector<qint64> sentUs; // when the tool had written it: its own schedule
    std::vector<qint64> loopUs; // the bare loop's wake-ups, same interval, same time
    qint64 cpuUs = 0;           // the tool's process over the counted cycles
    int answers = 0;
};

// Lets the monitor window's own timer poll at the interval set through its interval handler,
// the device answering with a controller at rest, for intervals + 1 polls.
ScheduleRun runSchedule(ConnectedWindows& windows, TimerLoop& timerLoop, int intervalMs,
                        int intervals, QStringList& problems)
{
    ScheduleRun run;
    TForm2& form = windows.form2();
    BenchDevice& device = windows.device();
    if (!device.setMode(DeviceMode::answering(restReport()))) {
        problems.append(QStringLiteral("the device did not take its commands"));
        return run;
    }
    const int timeoutMs = (intervals + 4) * intervalMs + 5000;
    const bool loopStarted = timerLoop.begin(intervalMs, intervals);
    QEventLoop loop;
    QTimer::singleShot(timeoutMs, &loop, [&] {
        problems.append(QStringLiteral("%1 ms: only %2 polls")
                            .arg(intervalMs)
                            .arg(device.seen().recordedPolls().size()));
        loop.quit();
    });
    // A poll written just before the change may still be read after it: the first one seen is
    // not counted. The slot runs after the window's own on the tick.
    const int firstTick = 2;
    const int lastTick = firstTick + intervals;
    int ticks = 0;
    qint64 cpuAtFirst = 0;
    int answersAtFirst = 0;
    WriteClock written(form.Shape16);
    written.onWritten = [&](qint64 us) {
        if (ticks + 1 >= firstTick && ticks + 1 <= lastTick) // the tick still being handled
            run.sentUs.push_back(us);
    };
    const auto connection = QObject::connect(form.Timer1, &PollTimer::timeout, &loop, [&] {
        ++ticks;
        if (ticks == firstTick) {
            cpuAtFirst = processCpuUs();
            answersAtFirst = windows.answersShown();
        } else if (ticks == lastTick) {
            run.cpuUs = processCpuUs() - cpuAtFirst;
            run.answers = windows.answersShown() - answersAtFirst;
        }
        // The device reads the newest poll a moment after this tick: it is there by the next.
        if (ticks > lastTick && device.seen().recorded.load() >= intervals + 2)
            loop.quit();
    });
    if (!form.Timer1->isActive())
        form.Timer1->start();
    form.SpinEdit1Change(QString::number(intervalMs));
    loop.exec();
    QObject::disconnect(connection);
    form.Timer1->stop();
    if (run.sentUs.size() != std::size_t(intervals) + 1) {
        problems.append(
            QStringLiteral("%1 ms: the indicator did not turn red at every poll").arg(intervalMs));
        run.sentUs.clear();
    }

    const std::vector<qint64> seen = device.seen().recordedPolls();
    if (seen.size() >= std::size_t(intervals) + 2)
        run.seenUs.assign(seen.begin() + 1, seen.begin() + intervals + 2);
    if (loopStarted)
        run.loopUs = timerLoop.collect(timeoutMs);
    if (run.loopUs.empty())
        problems.append(QStringLiteral("%1 ms: the bare timer loop gave no ticks").arg(intervalMs));
    return run;
}
} // namespace

void scheduleScenario(Results& results, BenchOptions& options)
{
    BenchDevice device;
    TimerLoop timerLoop;
    if (!device.start() || !timerLoop.start()) {
        results.problems.append(QStringLiteral("helpers: ") + device.errorString());
        return;
    }
    QApplication app(options.argc, options.argv);
    ConnectedWindows windows(device);
    if (!connectOrReport(windows, results))
        return;
    const int runs[2][2] = {{100, options.quick ? 20 : 100}, {500, options.quick ? 10 : 50}};
    for (const auto& [ms, intervals] : runs) {
        std::fprintf(stderr, "poll timer at %d ms, %d intervals...\n", ms, intervals);
        const ScheduleRun run = runSchedule(windows, timerLoop, ms, intervals, results.problems);
        const QString key = QStringLiteral("poll_error_%1ms_").arg(ms);
        const std::vector<qint64> seenErrors = intervalErrors(run.seenUs, ms * 1000);
        const std::vector<qint64> sentErrors = intervalErrors(run.sentUs, ms * 1000);
        const std::vector<qint64> loopErrors = intervalErrors(run.loopUs, ms * 1000);
        results.addSeries(
            key + QStringLiteral("device"), QStringLiteral("us"), seenErrors,
            QStringLiteral("n = %1, as the device saw the polls").arg(seenErrors.size()), 1000);
        results.addSeries(key + QStringLiteral("tool"), QStringLiteral("us"), sentErrors,
                          QStringLiteral("as the tool wrote them"));
        results.addSeries(key + QStringLiteral("loop"), QStringLiteral("us"), loopErrors,
                          QStringLiteral("the bare timerfd loop, same time, own process"));
        if (ms == 100 && run.cpuUs > 0)
            results.add(QStringLiteral("cpu_per_poll_cycle_offscreen"), QStringLiteral("us"),
                        double(run.cpuUs) / intervals,
                        QStringLiteral("%1 answers in %2 cycles").arg(run.answers).arg(intervals));
        if (seenErrors.empty() || sentErrors.empty() || loopErrors.empty())
            continue;
        const auto overLoop = [&](const std::vector<qint64>& errors) {
            return ratioOfPresent(double(summarizeSeries(errors).p99),
                                  double(summarizeSeries(loopErrors).p99));
        };
        results.addWithGoal(key + QStringLiteral("device_over_loop_p99"), QStringLiteral("x"),
                            overLoop(seenErrors), 1.5, false);
        results.addWithGoal(key + QStringLiteral("tool_over_loop_p99"), QStringLiteral("x"),
                            overLoop(sentErrors), 1.5, false);
    }
    windows.reportErrors(results);
}
