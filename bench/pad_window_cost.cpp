// SPDX-License-Identifier: MIT
// pad-window: what the pad window costs the poll. One run, in turns: the monitor window alone
// against a seed adapter (psxpad-sim), and with the pad window open against psxpad's own (the
// firmware on the simulated board), the pad at rest.
#include "adapter_leave.h"
#include "cpu_time.h"
#include "driven_windows.h"
#include "scenarios.h"
#include "stats.h"
#include "write_clock.h"

#include <QApplication>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <csignal>
#include <sys/prctl.h>

namespace
{

constexpr int kIntervalMs = 100;

struct Turn {
    std::vector<qint64> errorsUs;
    qint64 cpuUs = 0;
    int polls = 0;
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
    QEventLoop loop;
    QObject::connect(w.form2->Timer1, &PollTimer::timeout, &loop, [&] {
        ++ticks;
        if (ticks == 1) {
            clock.onWritten = [&](qint64 us) {
                writtenUs.push_back(us);
            };
            cpuAtStart = processCpuUs();
        } else if (ticks == intervals + 1) {
            turn.cpuUs = processCpuUs() - cpuAtStart;
        } else if (ticks == intervals + 2) {
            loop.quit();
        }
    });
    QTimer::singleShot((intervals + 10) * kIntervalMs + 5000, &loop, [&] {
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
    // firmware on the simulated board, a DualShock 2 at rest.
    const QTemporaryDir seedFolder;
    const QTemporaryDir ownFolder;
    QProcess seed;
    QProcess own;
    const QString seedPort = startDevice(seed, QStringLiteral(PSXPAD_SIM_BINARY),
                                         {QStringLiteral("--folder"), seedFolder.path()});
    const QString ownPort = startDevice(own, QStringLiteral(PSXPAD_ADAPTER_SIM_BINARY),
                                        {QStringLiteral("--folder"), ownFolder.path(),
                                         QStringLiteral("--pad"), QStringLiteral("dualshock2")});
    if (seedPort.isEmpty() || ownPort.isEmpty()) {
        results.problems.append(QStringLiteral("the adapters announced no port"));
    } else {
        // Short turns, many of them: the machine's own bursts of load fall on both sides alike.
        const int intervals = options.quick ? 30 : 100;
        const int turns = options.quick ? 1 : 6;
        Turn alone;
        Turn beside;
        for (int i = 0; i < turns; ++i) {
            std::fprintf(stderr, "turn %d of %d: monitor window alone, then with the pad window\n",
                         i + 1, turns);
            for (bool pad : {false, true}) {
                const Turn t = measure(pad ? ownPort : seedPort, pad, intervals, results.problems);
                Turn& sum = pad ? beside : alone;
                sum.errorsUs.insert(sum.errorsUs.end(), t.errorsUs.begin(), t.errorsUs.end());
                sum.cpuUs += t.cpuUs;
                sum.polls += t.polls;
            }
        }
        const QString n =
            QStringLiteral("n = %1 each, in %2 turns").arg(alone.errorsUs.size()).arg(turns);
        results.addSeries(QStringLiteral("pad_poll_error_100ms_alone"), QStringLiteral("us"),
                          alone.errorsUs,
                          n + QStringLiteral(", as the tool wrote them, monitor window alone"));
        results.addSeries(QStringLiteral("pad_poll_error_100ms_with_pad"), QStringLiteral("us"),
                          beside.errorsUs, QStringLiteral("full polls, the pad window open"));
        const qint64 aloneP99 = summarizeSeries(alone.errorsUs).p99;
        const qint64 besideP99 = summarizeSeries(beside.errorsUs).p99;
        // Both p99 errors are a few tens of microseconds: a floor of 50 us keeps the ratio
        // from weighing noise of a handful of microseconds.
        results.addWithGoal(QStringLiteral("pad_poll_error_p99_ratio"), QStringLiteral("x"),
                            double(std::max<qint64>(besideP99, 50)) /
                                std::max<qint64>(aloneP99, 50),
                            1.1, false, QStringLiteral("with the pad window over alone"));
        if (alone.polls > 0 && beside.polls > 0 && alone.cpuUs > 0) {
            const double cpuAlone = double(alone.cpuUs) / alone.polls;
            const double cpuBeside = double(beside.cpuUs) / beside.polls;
            results.add(QStringLiteral("pad_cpu_per_poll_alone"), QStringLiteral("us"), cpuAlone,
                        QStringLiteral("0x31, the monitor window alone"));
            results.add(QStringLiteral("pad_cpu_per_poll_with_pad"), QStringLiteral("us"),
                        cpuBeside, QStringLiteral("full polls, the pad window open, pad at rest"));
            results.addWithGoal(QStringLiteral("pad_cpu_per_poll_ratio"), QStringLiteral("x"),
                                cpuBeside / cpuAlone, 1.2, false);
        }
    }
    stop(seed);
    stop(own);
}
