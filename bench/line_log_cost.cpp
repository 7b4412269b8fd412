// SPDX-License-Identifier: MIT
// line-log: what recording the line costs at a flood at the line's rate, one byte a read, the
// most chunks the line can bring: the link alone reading the flood, in stretches without and
// with a line log, taken in turns so that a drift of the machine touches both alike.
#include "bench_device.h"
#include "cpu_time.h"
#include "ecomport.h"
#include "line_log.h"
#include "scenarios.h"
#include "serial_link.h"
#include "stats.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

namespace
{
constexpr int kLineBytesPerSecond = 5760; // 57600 baud, 8N1: 10 bits a byte

struct Stretch {
    CostSample cost;
    qint64 chunks = 0;
};

Stretch readFor(SerialLink& link, int ms)
{
    Stretch s;
    QEventLoop loop;
    const QMetaObject::Connection reading =
        QObject::connect(&link, &SerialLink::rxChar, &loop, [&](int count) {
            if (!link.readStr(count).isEmpty())
                ++s.chunks;
        });
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    CostMeter meter;
    meter.begin();
    loop.exec();
    s.cost = meter.end();
    QObject::disconnect(reading);
    return s;
}
} // namespace

void lineLogScenario(Results& results, BenchOptions& options)
{
    BenchDevice device;
    if (!device.start()) {
        results.problems.append(device.errorString());
        return;
    }
    QCoreApplication app(options.argc, options.argv);
    SerialLink link;
    link.setPort(device.devicePath());
    try {
        link.open();
    } catch (const EComPort& e) {
        results.problems.append(QStringLiteral("cannot open the device: %1").arg(e.what()));
        return;
    }
    DeviceMode flood;
    flood.kind = DeviceMode::Flood;
    flood.bytesPerSecond = kLineBytesPerSecond;
    if (!device.setMode(flood)) {
        results.problems.append(QStringLiteral("the device did not start the flood"));
        return;
    }
    QTemporaryDir folder;
    LineLog log;
    if (!log.open(folder.filePath(QStringLiteral("line.log")))) {
        results.problems.append(QStringLiteral("cannot write the line log: %1").arg(log.error()));
        return;
    }
    const int stretchMs = options.quick ? 500 : 3000;
    const int turns = options.quick ? 2 : 5;
    readFor(link, stretchMs); // the flood settles
    std::vector<double> plain;
    std::vector<double> logged;
    qint64 chunks = 0;
    qint64 wallUs = 0;
    for (int turn = 0; turn < turns; ++turn) {
        link.setTap(nullptr);
        const Stretch without = readFor(link, stretchMs);
        link.setTap(&log);
        const Stretch with = readFor(link, stretchMs);
        plain.push_back(percentOfCore(without.cost.cpuUs, without.cost.wallUs));
        logged.push_back(percentOfCore(with.cost.cpuUs, with.cost.wallUs));
        chunks += with.chunks;
        wallUs += with.cost.wallUs;
    }
    link.setTap(nullptr);
    const QString detail = QStringLiteral("%1 chunks/s logged, median of %2 stretches of %3 ms")
                               .arg(qRound64(double(chunks) * 1e6 / double(wallUs)))
                               .arg(turns)
                               .arg(stretchMs);
    const double without = medianOfPresent(plain);
    const double with = medianOfPresent(logged);
    results.add(QStringLiteral("line_flood_read_cpu"), QStringLiteral("%"), without, detail);
    results.add(QStringLiteral("line_flood_read_logged_cpu"), QStringLiteral("%"), with, detail);
    // What the log adds, as a share of one core; never below 0, which would only be noise.
    results.addWithGoal(QStringLiteral("line_log_cost_at_line_rate"), QStringLiteral("%"),
                        std::max(with - without, 0.0), 2, true,
                        QStringLiteral("logged minus not logged"));
}
