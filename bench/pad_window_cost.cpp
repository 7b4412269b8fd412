// SPDX-License-Identifier: MIT
// pad-window: what the pad window costs the poll. One run, in turns: the monitor window alone
// against a seed adapter (psxpad-sim), and with the pad window open against psxpad's own (the
// firmware on the simulated board), the pad at rest.
#include "adapter_leave.h"
#include "cpu_time.h"
#include "driven_windows.h"
#include "paint_counter.h"
#include "scenarios.h"
#include "stats.h"
#include "usb_bridge.h"
#include "write_clock.h"

#include <QApplication>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <csignal>
#include <memory>
#include <sys/prctl.h>
#include <utility>

namespace
{

constexpr int kIntervalMs = 100;

// After the measured intervals, this many more with every paint counted: what a poll draws,
// with the counter's own cost kept out of the CPU figure.
constexpr int kPaintTicks = 10;

struct Turn {
    std::vector<qint64> errorsUs;
    qint64 cpuUs = 0;
    int polls = 0;
    qint64 notifications = 0; // receive notifications over the measured intervals
    int paints = 0;
    int paintTicks = 0;
    QString paintsByWidget; // per poll
};

// A device program announcing its port in a folder of its own; the port, or empty when it
// announced none. Each in a process of its own, so that its work is not the tool's, and ended
// with the scenario however it ends.
QString startDevice(QProcess& device, const QString& program, const QStringList& arguments)
{
    device.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    device.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    device.start(program, arguments);
    if (!device.waitForStarted(5000) || !device.waitForReadyRead(10000))
        return {};
    return QString::fromLocal8Bit(device.readLine()).trimmed();
}

void stop(QProcess& device)
{
    device.terminate();
    if (!device.waitForFinished(5000))
        device.kill();
}

bool waitFor(const std::function<bool()>& condition, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

// Connects to port with the poll at 100 ms, waits for the pad window when asked to, then
// counts `intervals` intervals of the monitor window's own timer.
Turn measure(const QString& port, bool padWindow, int intervals, QStringList& problems)
{
    Turn turn;
    DrivenWindows w;
    w.form2->SpinEdit1Change(QString::number(kIntervalMs));
    if (const QString why = w.connectOrSayWhy(port); !why.isEmpty()) {
        problems.append(why);
        return turn;
    }
    const bool shown = waitFor([&] { return w.form3->isVisible(); }, 3000);
    if (shown != padWindow) {
        problems.append(padWindow ? QStringLiteral("the pad window did not open")
                                  : QStringLiteral("a pad window opened for a seed adapter"));
        return turn;
    }
    // Settled: the pad's settings answered, a few polls gone by.
    waitFor([] { return false; }, 600);
    WriteClock clock(w.form2->Shape16);
    std::vector<qint64> writtenUs;
    int ticks = 0;
    qint64 cpuAtStart = 0;
    std::unique_ptr<PaintCounter> paints;
    bool counting = false;
    QObject::connect(&w.form1->ComPort1, &SerialLink::rxChar, &w.form1->ComPort1,
                     [&](int) { turn.notifications += counting; });
    QEventLoop loop;
    QObject::connect(w.form2->Timer1, &PollTimer::timeout, &loop, [&] {
        ++ticks;
        if (ticks == 1) {
            clock.onWritten = [&](qint64 us) {
                writtenUs.push_back(us);
            };
            cpuAtStart = processCpuUs();
            counting = true;
        } else if (ticks == intervals + 1) {
            turn.cpuUs = processCpuUs() - cpuAtStart;
            counting = false;
            paints = std::make_unique<PaintCounter>();
        } else if (ticks == intervals + 1 + kPaintTicks) {
            turn.paints = paints->total();
            turn.paintTicks = kPaintTicks;
            turn.paintsByWidget = paints->byWidget(kPaintTicks);
            loop.quit();
        }
    });
    QTimer::singleShot((intervals + kPaintTicks + 10) * kIntervalMs + 5000, &loop, [&] {
        problems.append(QStringLiteral("only %1 ticks").arg(ticks));
        loop.quit();
    });
    loop.exec();
    w.form2->Timer1->stop();
    leaveAdapterBeforeClose(w.form1->ComPort1, w.form1->Adapter);
    w.form1->ComPort1.close();
    w.form1->Adapter.closed();
    writtenUs.resize(std::min<std::size_t>(writtenUs.size(), intervals + 1));
    turn.errorsUs = intervalErrors(writtenUs, kIntervalMs * 1000);
    turn.polls = intervals;
    for (const QString& report : std::as_const(w.unexpectedReports))
        problems.append(QStringLiteral("error report: ") + report);
    return turn;
}

} // namespace

void padWindowScenario(Results& results, BenchOptions& options)
{
    QApplication app(options.argc, options.argv);
    if (!*PSXPAD_ADAPTER_SIM_BINARY) {
        results.problems.append(QStringLiteral(
            "pad-window needs the simulated adapter, built with avr-gcc and simavr"));
        return;
    }
    // The seed's adapter is psxpad-sim, which answers the poll alone; psxpad's own is its
    // firmware on the simulated board, a DualShock 2 at rest. The board's UART hands the frame
    // on a byte at a time, as a board wired straight to a serial port would; most boards reach
    // the host through a USB bridge, which hands on what came in each millisecond at once. Each
    // side through such a bridge, and psxpad's own also straight, from a second board.
    const QTemporaryDir seedFolder;
    const QTemporaryDir ownFolder;
    const QTemporaryDir straightFolder;
    QProcess seed;
    QProcess own;
    QProcess straight;
    const QString seedPort = startDevice(seed, QStringLiteral(PSXPAD_SIM_BINARY),
                                         {QStringLiteral("--folder"), seedFolder.path()});
    const auto startBoard = [](QProcess& board, const QTemporaryDir& folder) {
        return startDevice(board, QStringLiteral(PSXPAD_ADAPTER_SIM_BINARY),
                           {QStringLiteral("--folder"), folder.path(), QStringLiteral("--pad"),
                            QStringLiteral("dualshock2")});
    };
    const QString ownPort = startBoard(own, ownFolder);
    const QString straightPort = startBoard(straight, straightFolder);
    UsbBridge seedBridge;
    UsbBridge ownBridge;
    if (seedPort.isEmpty() || ownPort.isEmpty() || straightPort.isEmpty()) {
        results.problems.append(QStringLiteral("the adapters announced no port"));
    } else if (!seedBridge.start(seedPort) || !ownBridge.start(ownPort)) {
        results.problems.append(QStringLiteral("no USB bridge: ") + seedBridge.error() +
                                ownBridge.error());
    } else {
        struct Side {
            const char* key;
            QString port;
            bool pad;
            const char* what;
            Turn sum;
        };
        Side sides[] = {
            {"alone", seedBridge.port(), false,
             "0x31, the monitor window alone, through a USB bridge"},
            {"with_pad", ownBridge.port(), true,
             "full polls, the pad window open, pad at rest, through a USB bridge"},
            {"with_pad_byte_by_byte", straightPort, true,
             "the same, the board's bytes one at a time as its UART sends them"},
        };
        // Short turns, many of them: the machine's own bursts of load fall on every side alike.
        const int intervals = options.quick ? 30 : 100;
        const int turns = options.quick ? 1 : 6;
        for (int i = 0; i < turns; ++i) {
            std::fprintf(stderr,
                         "turn %d of %d: monitor window alone, then with the pad window, through "
                         "a USB bridge and straight\n",
                         i + 1, turns);
            for (Side& side : sides) {
                const Turn t = measure(side.port, side.pad, intervals, results.problems);
                Turn& sum = side.sum;
                sum.errorsUs.insert(sum.errorsUs.end(), t.errorsUs.begin(), t.errorsUs.end());
                sum.cpuUs += t.cpuUs;
                sum.polls += t.polls;
                sum.notifications += t.notifications;
                sum.paints += t.paints;
                sum.paintTicks += t.paintTicks;
                sum.paintsByWidget = t.paintsByWidget;
            }
        }
        const Turn& alone = sides[0].sum;
        const QString n =
            QStringLiteral("n = %1 each, in %2 turns").arg(alone.errorsUs.size()).arg(turns);
        for (const Side& side : sides) {
            const QString key = QLatin1String(side.key);
            const Turn& t = side.sum;
            results.addSeries(
                QStringLiteral("pad_poll_error_100ms_") + key, QStringLiteral("us"), t.errorsUs,
                (&side == sides ? n + QStringLiteral(", as the tool wrote them; ") : QString()) +
                    QLatin1String(side.what));
            if (t.polls > 0)
                results.add(QStringLiteral("pad_cpu_per_poll_") + key, QStringLiteral("us"),
                            double(t.cpuUs) / t.polls, QLatin1String(side.what));
            if (t.polls > 0)
                results.add(QStringLiteral("pad_notifications_per_poll_") + key,
                            QStringLiteral("notifications"), double(t.notifications) / t.polls,
                            QStringLiteral("receive notifications the tool handled"));
            if (t.paintTicks > 0)
                results.add(QStringLiteral("pad_paints_per_poll_") + key, QStringLiteral("paints"),
                            double(t.paints) / t.paintTicks,
                            QStringLiteral("over %1 more ticks; the last turn's: %2")
                                .arg(t.paintTicks)
                                .arg(t.paintsByWidget));
        }
        const qint64 aloneP99 = summarizeSeries(alone.errorsUs).p99;
        const qint64 besideP99 = summarizeSeries(sides[1].sum.errorsUs).p99;
        // Both p99 errors are a few tens of microseconds: a floor of 50 us keeps the ratio
        // from weighing noise of a handful of microseconds.
        results.addWithGoal(
            QStringLiteral("pad_poll_error_p99_ratio"), QStringLiteral("x"),
            double(std::max<qint64>(besideP99, 50)) / std::max<qint64>(aloneP99, 50), 1.1, false,
            QStringLiteral("with the pad window over alone, through USB bridges"));
        if (alone.polls > 0 && alone.cpuUs > 0) {
            const double cpuAlone = double(alone.cpuUs) / alone.polls;
            const auto ratioOf = [&](const Turn& t) {
                return t.polls > 0 ? double(t.cpuUs) / t.polls / cpuAlone : -1.0;
            };
            results.addWithGoal(QStringLiteral("pad_cpu_per_poll_ratio"), QStringLiteral("x"),
                                ratioOf(sides[1].sum), 1.2, false,
                                QStringLiteral("with the pad window over alone, through USB "
                                               "bridges"));
            results.add(QStringLiteral("pad_cpu_per_poll_ratio_byte_by_byte"), QStringLiteral("x"),
                        ratioOf(sides[2].sum),
                        QStringLiteral("the pad window's board straight, over alone"));
        }
    }
    stop(seed);
    stop(own);
    stop(straight);
}
