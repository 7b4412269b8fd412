// SPDX-License-Identifier: MIT
// changing: under X, the CPU of a poll whose answer changes every shape, and what a poll paints
// at rest, with every shape changing, and in the floor.
#include "answer_sequences.h"
#include "bench_device.h"
#include "connected_windows.h"
#include "flashing_indicator.h"
#include "paint_counter.h"
#include "scenarios.h"

#include <QApplication>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

namespace
{
constexpr int kIntervalMs = 100;
constexpr int kWarmup = 5;
constexpr int kPaintPolls = 10;

// Paints per poll over kPaintPolls polls, in a stretch of their own: the counter's cost stays
// out of the CPU figures.
void addPaints(Results& results, ConnectedWindows& windows, const QString& key)
{
    PaintCounter paints;
    const PollCost counted = windows.measurePolls(1, kPaintPolls, 0, &paints);
    if (!counted.error.isEmpty())
        results.problems.append(key + QStringLiteral(": ") + counted.error);
    else
        results.add(key, QStringLiteral("paints"), double(paints.total()) / kPaintPolls,
                    paints.byWidget(kPaintPolls));
}
} // namespace

void changingScenario(Results& results, BenchOptions& options)
{
    BenchDevice device;
    if (!device.start()) {
        results.problems.append(device.errorString());
        return;
    }
    QApplication app(options.argc, options.argv);
    ConnectedWindows windows(device);
    if (!connectOrReport(windows, results))
        return;
    windows.form2().SpinEdit1Change(QString::number(kIntervalMs));
    const int polls = options.quick ? 20 : 100;
    const QString us = QStringLiteral("us");

    std::fputs("under X, the tool's windows at rest, in the benchmark's process...\n", stderr);
    device.setMode(DeviceMode::answering(restReport()));
    const PollCost rest = windows.measurePolls(kWarmup, polls, options.xServerPid);
    results.add(QStringLiteral("in_process_rest_cpu_per_poll"), us, rest.cpuUsPerPoll(),
                QStringLiteral("%1 polls; the windows in this process, nothing beside").arg(polls));
    addPaints(results, windows, QStringLiteral("paints_per_poll_rest"));

    std::fputs("under X, every shape changing...\n", stderr);
    DeviceMode flipping;
    flipping.kind = DeviceMode::Flipping;
    device.setMode(flipping);
    const PollCost change = windows.measurePolls(kWarmup, polls, options.xServerPid);
    if (!change.error.isEmpty())
        results.problems.append(QStringLiteral("every shape changing: ") + change.error);
    results.add(QStringLiteral("all_change_cpu_per_poll"), us, change.cpuUsPerPoll(),
                QStringLiteral("%1 polls, %2 answers").arg(polls).arg(change.answers));
    if (options.xServerPid > 0)
        results.add(QStringLiteral("all_change_x_server_per_poll"), us, change.serverUsPerPoll());
    addPaints(results, windows, QStringLiteral("paints_per_poll_all_change"));
    windows.form2().Timer1->stop();

    // The floor in this process too, only to count what it paints.
    const std::unique_ptr<QWidget> floor = makeFlashingIndicator(kIntervalMs);
    floor->show();
    if (QTest::qWaitForWindowExposed(floor.get(), 5000)) {
        // From just after one flash's red to just after the red kPaintPolls flashes later, as
        // measurePolls counts the tool's.
        PaintCounter paints({floor.get(), floor->findChild<QWidget*>()});
        QEventLoop loop;
        int ticks = 0;
        QObject::connect(floor->findChild<QTimer*>(), &QTimer::timeout, &loop, [&] {
            if (++ticks == 2)
                paints.take();
            else if (ticks == 2 + kPaintPolls)
                loop.quit();
        });
        loop.exec();
        results.add(QStringLiteral("paints_per_poll_floor"), QStringLiteral("paints"),
                    double(paints.total()) / kPaintPolls, paints.byWidget(kPaintPolls));
    }
    windows.reportErrors(results);
}
