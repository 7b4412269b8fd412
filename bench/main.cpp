// SPDX-License-Identifier: MIT
#include "answer_scenario.h"
#include "bench_device.h"
#include "bench_results.h"
#include "bench_rig.h"
#include "display_scenario.h"
#include "machine_info.h"
#include "schedule_scenario.h"
#include "startup_scenario.h"
#include "timer_loop.h"
#include "x11_children.h"
#include "x11_runs.h"

#include <QApplication>
#include <QFile>

#include <cstdio>
#include <cstring>

namespace
{
constexpr int kFastAnswers = 10000;
constexpr int kWarmupAnswers = 10;
constexpr int kStartupRuns = 7;
constexpr int kDisplayAlone = 2000;

struct Plan {
    int intervals100 = 100;
    int intervals500 = 50;
    X11Plan x11;
};

void usage()
{
    std::fputs("usage: psxpad-bench [--quick]\n"
               "  Drives the real windows against a device of its own and writes\n"
               "  bench-results.json in the current folder. --quick counts fewer timer polls.\n",
               stderr);
}

qint64 median(std::vector<qint64> values)
{
    return summarize(std::move(values)).median;
}

void runWindows(BenchResults& results, const Plan& plan, BenchDevice& device, TimerLoop& timerLoop)
{
    BenchRig rig(device);
    if (!rig.connectWindows()) {
        results.problems.append(rig.errorString());
        return;
    }

    std::fputs("answers as fast as they come...\n", stderr);
    const FastAnswerRun fast = runFastAnswers(rig, kFastAnswers, kWarmupAnswers);
    results.answerToScreenUs = summarize(fast.latenciesUs);
    results.after10 = fast.after10;
    results.after1000 = fast.after1000;
    results.after10000 = fast.afterAll;
    if (!fast.error.isEmpty())
        results.problems.append(QStringLiteral("fast answers: ") + fast.error);

    results.displayAloneUs = measureDisplayAlone(rig, kDisplayAlone);

    for (const auto& [ms, intervals] :
         {std::pair{100, plan.intervals100}, {500, plan.intervals500}}) {
        std::fprintf(stderr, "poll timer at %d ms, %d intervals...\n", ms, intervals);
        const ScheduleRun run = runSchedule(rig, timerLoop, ms, intervals);
        if (!run.error.isEmpty())
            results.problems.append(QStringLiteral("schedule %1 ms: ").arg(ms) + run.error);
        const Summary errors = summarize(intervalErrors(run.pollsUs, qint64(ms) * 1000));
        const Summary sentErrors = summarize(intervalErrors(run.sentUs, qint64(ms) * 1000));
        const Summary loopErrors = summarize(intervalErrors(run.loopUs, qint64(ms) * 1000));
        if (ms == 100) {
            results.pollError100Us = errors;
            results.sentError100Us = sentErrors;
            results.loopError100Us = loopErrors;
            results.scheduleCycles = run.cycles;
            results.scheduleAnswers = run.answers;
            if (run.cycles > 0)
                results.cpuUsPerCycle = double(run.cpuUs) / run.cycles;
        } else {
            results.pollError500Us = errors;
            results.sentError500Us = sentErrors;
            results.loopError500Us = loopErrors;
        }
    }
    rig.form2().Timer1->stop();
    for (const QString& report : rig.reports())
        results.problems.append(QStringLiteral("error report: ") + report);
}
} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 3 && std::strcmp(argv[1], kStartupChildArg) == 0)
        return runStartupChild(argc, argv, std::atoll(argv[2]));
    if (argc == 4 && std::strcmp(argv[1], kX11FloorArg) == 0)
        return runX11FloorChild(argc, argv, pid_t(std::atoll(argv[2])), std::atoi(argv[3]));
    // Helper processes are forked here, before Qt starts any thread.
    BenchDevice device;
    if (argc == 5 && std::strcmp(argv[1], kX11ToolArg) == 0) {
        if (!device.start()) {
            std::printf("problem %s\n", qPrintable(device.errorString()));
            return 1;
        }
        return runX11ToolChild(argc, argv, device, pid_t(std::atoll(argv[2])), std::atoi(argv[3]),
                               argv[4]);
    }

    Plan plan;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quick") == 0) {
            plan = {20, 10, {2, 20, 20}};
        } else {
            usage();
            return 2;
        }
    }
    TimerLoop timerLoop;
    const bool helpersStarted = device.start() && timerLoop.start();

    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    BenchResults results;
    results.machine = machineDescription();
    if (helpersStarted)
        runWindows(results, plan, device, timerLoop);
    else
        results.problems.append(QStringLiteral("device: ") + device.errorString());

    std::fputs("start-up...\n", stderr);
    QString startupError;
    const std::vector<qint64> startups = measureStartup(kStartupRuns, &startupError);
    if (!startupError.isEmpty())
        results.problems.append(startupError);
    results.startupRuns = int(startups.size());
    results.startupMs = startups.empty() ? 0 : median(startups) / 1000.0;
    timerLoop.stop();
    device.stop();

    runX11Figures(results, plan.x11);

    std::fputs(qPrintable(formatTable(results)), stdout);
    const QByteArray json = toJson(results).toJson(QJsonDocument::Indented);
    std::fputs(json.constData(), stdout);
    QFile file(QStringLiteral("bench-results.json"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(json) != json.size()) {
        std::fprintf(stderr, "cannot write bench-results.json\n");
        return 1;
    }
    return 0;
}
