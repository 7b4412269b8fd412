// SPDX-License-Identifier: MIT
// floods: under X, the tool's CPU while the device floods it at the line's rate and at full
// speed, and the exit procedure clicked through the X server during the full-speed flood.
#include "bench_device.h"
#include "connected_windows.h"
#include "scenarios.h"
#include "stats.h"
#include "x_user.h"

#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <atomic>
#include <thread>

namespace
{
constexpr int kIntervalMs = 100;
constexpr int kLineBytesPerSecond = 5760; // 57600 baud, 8N1: 10 bits a byte

// Where a click lands: a window of the X server, and a point in it. Taken on the GUI thread.
struct ClickTarget {
    QString window;
    int x = 0;
    int y = 0;
};

ClickTarget targetOf(QWidget* window, QWidget* button)
{
    const QPoint at = button->mapTo(window, button->rect().center());
    return {QString::number(window->winId()), at.x(), at.y()};
}

// Notes when the information box is shown, for the user's thread to click its OK.
class BoxWatcher : public QObject
{
public:
    ClickTarget ok;
    std::atomic<qint64> shownUs = -1; // set after ok

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* messageBox = qobject_cast<QMessageBox*>(watched);
        if (event->type() == QEvent::Show && messageBox && shownUs < 0) {
            ok = targetOf(messageBox, messageBox->button(QMessageBox::Ok));
            shownUs = monotonicUs();
        }
        return false;
    }
};

// The device floods at full speed, the poll timer running. After a second the tool's cost is
// taken over a second; then Kilép and the box's OK are clicked as a user does, from a thread
// that is not the tool's, so that the tool's load cannot delay the user.
void exitUnderFlood(Results& results, ConnectedWindows& windows, pid_t serverPid)
{
    DeviceMode full;
    full.kind = DeviceMode::Flood;
    BenchDevice& device = windows.device();
    if (!device.setMode(full)) {
        results.problems.append(QStringLiteral("the device did not start the flood"));
        return;
    }
    const ClickTarget exitButton = targetOf(&windows.form2(), windows.form2().Button1);
    BoxWatcher watcher;
    qApp->installEventFilter(&watcher);
    QEventLoop loop;
    qint64 closedUs = -1;
    QObject::connect(&windows.form1(), &TForm1::closed, &loop, [&] {
        closedUs = monotonicUs();
        loop.quit();
    });
    CostSample flood;
    qint64 bytes = 0;
    qint64 polls = 0;
    qint64 clickUs = -1;
    qint64 okUs = -1;
    QString userError;
    std::thread user([&] {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        CostMeter meter(serverPid);
        bytes = device.seen().floodBytes.load();
        polls = device.seen().polls.load();
        meter.begin();
        std::this_thread::sleep_for(std::chrono::seconds(1));
        flood = meter.end();
        bytes = device.seen().floodBytes.load() - bytes;
        polls = device.seen().polls.load() - polls;
        clickUs = monotonicUs();
        if (!clickAndType(exitButton.window, exitButton.x, exitButton.y)) {
            userError = QStringLiteral("xdotool could not click Kilép");
            return;
        }
        for (int waited = 0; watcher.shownUs < 0 && waited < 10000; ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (watcher.shownUs < 0) {
            userError = QStringLiteral("no information box within 10 s of clicking Kilép");
            return;
        }
        okUs = monotonicUs();
        if (!clickAndType(watcher.ok.window, watcher.ok.x, watcher.ok.y))
            userError = QStringLiteral("xdotool could not click the box's OK");
    });
    QTimer::singleShot(22000, &loop, [&] {
        userError = QStringLiteral("the main window did not close");
        // An information box still open would hold this loop inside its own.
        if (QWidget* box = QApplication::activeModalWidget())
            box->close();
        loop.quit();
    });
    loop.exec();
    user.join();
    qApp->removeEventFilter(&watcher);
    if (!userError.isEmpty())
        results.problems.append(userError);

    const double wall = double(flood.wallUs);
    results.add(QStringLiteral("full_speed_flood_cpu"), QStringLiteral("%"),
                percentOfCore(flood.cpuUs, flood.wallUs),
                QStringLiteral("device wrote %1 bytes/s; %2 polls/s went out")
                    .arg(qRound64(double(bytes) * 1e6 / wall))
                    .arg(double(polls) * 1e6 / wall, 0, 'f', 1));
    if (watcher.shownUs >= 0 && closedUs >= 0 && okUs >= 0)
        results.addWithGoal(QStringLiteral("exit_during_full_speed_flood"), QStringLiteral("ms"),
                            double(watcher.shownUs - clickUs + closedUs - okUs) / 1000, 1000, true,
                            QStringLiteral("click to box %1 ms, OK to closed %2 ms")
                                .arg(double(watcher.shownUs - clickUs) / 1000, 0, 'f', 1)
                                .arg(double(closedUs - okUs) / 1000, 0, 'f', 1));
}
} // namespace

void floodsScenario(Results& results, BenchOptions& options)
{
    BenchDevice device;
    if (!device.start()) {
        results.problems.append(device.errorString());
        return;
    }
    QApplication app(options.argc, options.argv);
    app.setQuitOnLastWindowClosed(false);
    ConnectedWindows windows(device);
    if (!connectOrReport(windows, results))
        return;
    windows.form2().SpinEdit1Change(QString::number(kIntervalMs));
    // Byte by byte, the hardest way the line's rate can come; then in 1 ms blocks, as USB
    // adapters pass it on.
    for (const auto& [blockUs, key] :
         {std::pair{0, "line_rate_flood_cpu"}, std::pair{1000, "line_rate_flood_1ms_blocks_cpu"}}) {
        std::fprintf(stderr, "under X, %s...\n", key);
        DeviceMode flood;
        flood.kind = DeviceMode::Flood;
        flood.bytesPerSecond = kLineBytesPerSecond;
        flood.blockUs = blockUs;
        if (!device.setMode(flood))
            results.problems.append(QStringLiteral("the device did not start the flood"));
        const PollCost run = windows.measurePolls(5, 50, options.xServerPid);
        if (!run.error.isEmpty())
            results.problems.append(QLatin1String(key) + QStringLiteral(": ") + run.error);
        const QString detail = QStringLiteral("%1 bytes/s, %2 notifications/s")
                                   .arg(qRound64(run.perSecond(run.deviceBytes)))
                                   .arg(qRound64(run.perSecond(run.notifications)));
        const double cpu = percentOfCore(run.cost.cpuUs, run.cost.wallUs);
        if (blockUs == 0)
            results.addWithGoal(QLatin1String(key), QStringLiteral("%"), cpu, 5, true, detail);
        else
            results.add(QLatin1String(key), QStringLiteral("%"), cpu, detail);
    }
    std::fputs("under X, a full-speed flood and the exit...\n", stderr);
    exitUnderFlood(results, windows, options.xServerPid);
}
