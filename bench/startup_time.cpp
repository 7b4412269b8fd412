// SPDX-License-Identifier: MIT
// startup: from starting the program to the first paint of its connection window, beside a bare
// Qt window of the same size started the same way.
#include "cpu_time.h"
#include "scenarios.h"
#include "stats.h"

#include <QCoreApplication>
#include <QProcess>

#include <cstdio>

namespace
{
constexpr int kRuns = 7;

// Starts program with the launch time as its argument; the microseconds it printed at its
// first paint, or -1.
qint64 firstPaintUs(const QString& program, const QStringList& arguments)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The time is taken last, just before the start, and includes fork, exec, loading the
    // libraries and, for the program, listing the ports.
    child.start(program, arguments + QStringList{QString::number(monotonicUs())});
    const bool finished = child.waitForFinished(30000) && child.exitCode() == 0;
    bool ok = false;
    const qint64 us = child.readAllStandardOutput().trimmed().toLongLong(&ok);
    if (!finished || !ok) {
        child.kill();
        child.waitForFinished(1000);
        return -1;
    }
    return us;
}
} // namespace

void startupScenario(Results& results, BenchOptions& options)
{
    QCoreApplication app(options.argc, options.argv);
    std::fputs("start-up, the program and a bare window in turns...\n", stderr);
    std::vector<qint64> tool;
    std::vector<qint64> bare;
    std::vector<double> ratios;
    // In turns, so that the machine's own bursts of load fall on both alike; each pair's ratio.
    for (int i = 0; i < kRuns; ++i) {
        const qint64 t = firstPaintUs(QStringLiteral(PSXPAD_BENCH_FIRST_PAINT_BINARY), {});
        const qint64 b = firstPaintUs(QStringLiteral(PSXPAD_BENCH_FLOOR_BINARY),
                                      {QStringLiteral("first-paint")});
        if (t < 0 || b < 0) {
            results.problems.append(QStringLiteral("the start-up run printed no time"));
            break;
        }
        tool.push_back(t);
        bare.push_back(b);
        ratios.push_back(ratioOfPresent(double(t), double(b)));
    }
    if (tool.empty())
        return;
    const QString how = QStringLiteral("median of %1, offscreen").arg(tool.size());
    results.add(QStringLiteral("startup_to_first_paint"), QStringLiteral("ms"),
                double(summarizeSeries(tool).median) / 1000, how);
    results.add(QStringLiteral("startup_bare_window_to_first_paint"), QStringLiteral("ms"),
                double(summarizeSeries(bare).median) / 1000,
                how + QStringLiteral(", a bare Qt window of the connection window's size"));
    results.addWithGoal(QStringLiteral("startup_over_bare_window"), QStringLiteral("x"),
                        medianOfPresent(ratios), 1.1, false,
                        QStringLiteral("median of the runs' ratios"));
}
