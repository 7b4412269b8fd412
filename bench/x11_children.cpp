// SPDX-License-Identifier: MIT
#include "x11_children.h"

#include "bench_device.h"
#include "bench_rig.h"
#include "child_figures.h"
#include "cost_meter.h"
#include "exit_under_flood.h"
#include "floor_window.h"
#include "paint_counter.h"
#include "poll_cost.h"
#include "stats.h"
#include "varied_report.h"

#include <QApplication>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <cstring>
#include <string>
#include <utility>

namespace
{
constexpr int kWarmupPolls = 5;
constexpr int kFloodPolls = 50;
constexpr int kPaintPolls = 10;
constexpr int kIntervalMs = 100;

// The measured stretch, then a short one with the paint counter installed: the counter's own
// cost stays out of the figure.
void measureAndCount(BenchRig& rig, pid_t serverPid, int polls, const std::string& name)
{
    const PollCost cost = measurePollCost(rig, serverPid, kWarmupPolls, polls);
    if (!cost.error.isEmpty()) {
        printProblem(QString::fromStdString(name) + QStringLiteral(": ") + cost.error);
        return;
    }
    printFigure((name + "_cpu_us_per_poll").c_str(), cost.cpuUsPerPoll());
    printFigure((name + "_server_us_per_poll").c_str(), cost.serverUsPerPoll());
    printFigure((name + "_answers").c_str(), cost.answers);
    PaintCounter paints;
    const PollCost counted = measurePollCost(rig, serverPid, 1, kPaintPolls, &paints);
    if (counted.error.isEmpty()) {
        printFigure((name + "_paints_per_poll").c_str(), double(paints.total()) / kPaintPolls);
        printNote((name + "_paints").c_str(), paints.byWidget(kPaintPolls));
    }
}

double perSecond(qint64 count, qint64 wallUs)
{
    return wallUs > 0 ? double(count) * 1e6 / double(wallUs) : -1;
}

void runOthers(BenchRig& rig, BenchDevice& device, pid_t serverPid, int polls)
{
    if (!device.answerFlipping())
        printProblem(QStringLiteral("the device took no answer"));
    measureAndCount(rig, serverPid, polls, "change");

    // Byte by byte, the hardest way the line's rate can come; then in 1 ms blocks, as USB
    // adapters pass it on.
    for (const auto& [blockUs, name] : {std::pair{0, std::string("line_rate")},
                                        std::pair{1000, std::string("line_rate_blocks")}}) {
        if (!device.floodAt(kLineBytesPerSecond, blockUs))
            printProblem(QStringLiteral("the device did not start the flood"));
        const PollCost line = measurePollCost(rig, serverPid, kWarmupPolls, kFloodPolls);
        if (!line.error.isEmpty()) {
            printProblem(QString::fromStdString(name) + QStringLiteral(" flood: ") + line.error);
            continue;
        }
        printFigure((name + "_cpu_percent").c_str(),
                    percentOfCore(line.cost.cpuUs, line.cost.wallUs));
        printFigure((name + "_bytes_per_s").c_str(), perSecond(line.deviceBytes, line.cost.wallUs));
        printFigure((name + "_notifications_per_s").c_str(),
                    perSecond(line.notifications, line.cost.wallUs));
        printFigure((name + "_answers").c_str(), line.answers);
    }

    const ExitRun exit = runExitUnderFlood(rig, serverPid, 1000, 1000);
    printFigure("full_speed_cpu_percent", percentOfCore(exit.flood.cpuUs, exit.flood.wallUs));
    printFigure("full_speed_bytes_per_s", perSecond(exit.floodBytes, exit.flood.wallUs));
    printFigure("full_speed_polls_per_s", perSecond(exit.floodPolls, exit.flood.wallUs));
    if (exit.clickToBoxUs >= 0)
        printFigure("exit_click_to_box_ms", exit.clickToBoxUs / 1000.0);
    if (exit.okToClosedUs >= 0)
        printFigure("exit_ok_to_closed_ms", exit.okToClosedUs / 1000.0);
    if (!exit.error.isEmpty())
        printProblem(QStringLiteral("exit under a full-speed flood: ") + exit.error);
}
} // namespace

int runX11ToolChild(int argc, char** argv, BenchDevice& device, pid_t serverPid, int polls,
                    const char* part)
{
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    BenchRig rig(device);
    if (!rig.connectWindows()) {
        printProblem(rig.errorString());
        return 1;
    }
    rig.form2().SpinEdit1Change(QString::number(kIntervalMs));
    rig.form2().Timer1->start();

    if (std::strcmp(part, kX11RestPart) == 0) {
        if (!device.answerWith(restReport()))
            printProblem(QStringLiteral("the device took no answer"));
        measureAndCount(rig, serverPid, polls, "rest");
    } else {
        runOthers(rig, device, serverPid, polls);
    }
    for (const QString& report : rig.reports())
        printProblem(QStringLiteral("error report: ") + report);
    return 0;
}

int runX11FloorChild(int argc, char** argv, pid_t serverPid, int polls)
{
    QApplication app(argc, argv);
    FloorWindow window(kIntervalMs);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window, 5000)) {
        printProblem(QStringLiteral("the floor window was never exposed"));
        return 1;
    }
    const int measuredEnd = kWarmupPolls + polls;
    QEventLoop loop;
    CostMeter meter(serverPid);
    CostSample cost;
    std::unique_ptr<PaintCounter> paints;
    QObject::connect(&window, &FloorWindow::flashed, &loop, [&] {
        if (window.flashes() == kWarmupPolls) {
            meter.begin();
        } else if (window.flashes() == measuredEnd) {
            cost = meter.end();
            paints = std::make_unique<PaintCounter>();
            paints->start();
        } else if (window.flashes() == measuredEnd + kPaintPolls) {
            paints->stop();
            printFigure("floor_paints_per_poll", double(paints->total()) / kPaintPolls);
            printNote("floor_paints", paints->byWidget(kPaintPolls));
            paints.reset();
            loop.quit();
        }
    });
    QTimer::singleShot((measuredEnd + kPaintPolls + 2) * kIntervalMs + 5000, &loop, [&] {
        printProblem(QStringLiteral("the floor window stopped flashing"));
        loop.quit();
    });
    window.start();
    loop.exec();
    if (cost.wallUs > 0) {
        printFigure("floor_cpu_us_per_poll", double(cost.cpuUs) / polls);
        printFigure("floor_server_us_per_poll",
                    cost.serverUs >= 0 ? double(cost.serverUs) / polls : -1);
    }
    return 0;
}
