#include "answer_scenario.h"
#include "bench_results.h"
#include "bench_rig.h"
#include "display_scenario.h"
#include "machine_info.h"
#include "schedule_scenario.h"
#include "startup_scenario.h"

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
};

void usage()
{
    std::fputs("usage: psxpad-bench [--quick]\n"
               "  Drives the real windows against the simulated controller and writes\n"
               "  bench-results.json in the current folder. --quick counts fewer timer polls.\n",
               stderr);
}

qint64 median(std::vector<qint64> values)
{
    return summarize(std::move(values)).median;
}

void runWindows(BenchResults& results, const Plan& plan)
{
    BenchRig rig;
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
        const ScheduleRun run = runSchedule(rig, ms, intervals);
        if (!run.error.isEmpty())
            results.problems.append(QStringLiteral("schedule %1 ms: ").arg(ms) + run.error);
        const Summary errors = summarize(intervalErrors(run.pollsUs, qint64(ms) * 1000));
        if (ms == 100) {
            results.pollError100Us = errors;
            const int cycles = int(run.pollsUs.size()) - 1;
            results.scheduleCycles = cycles;
            results.scheduleAnswers = run.answers;
            if (cycles > 0)
                results.cpuUsPerCycle = double(run.cpuUs) / cycles;
        } else {
            results.pollError500Us = errors;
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

    Plan plan;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quick") == 0) {
            plan = {20, 10};
        } else {
            usage();
            return 2;
        }
    }

    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    BenchResults results;
    results.machine = machineDescription();
    runWindows(results, plan);

    std::fputs("start-up...\n", stderr);
    QString startupError;
    const std::vector<qint64> startups = measureStartup(kStartupRuns, &startupError);
    if (!startupError.isEmpty())
        results.problems.append(startupError);
    results.startupRuns = int(startups.size());
    results.startupMs = startups.empty() ? 0 : median(startups) / 1000.0;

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
