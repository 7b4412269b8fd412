// SPDX-License-Identifier: MIT
#include "cli_run.h"
#include "running_cli.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <csignal>

namespace
{

const QStringList kPressureNames{"right", "left",   "up", "down", "triangle", "circle",
                                 "cross", "square", "l1", "r1",   "l2",       "r2"};

QString adapterSim()
{
    return QStringLiteral(PSXPAD_ADAPTER_SIM_EXE);
}

QString seedSim()
{
    return QStringLiteral(PSXPAD_SIM_EXE);
}

// The 12 pressures a JSON line carries, Right first; empty for "pressure":null.
QList<int> pressuresOf(const QByteArray& line)
{
    const QJsonValue p = QJsonDocument::fromJson(line).object().value("pressure");
    QList<int> values;
    if (!p.isObject())
        return values;
    for (const QString& name : kPressureNames)
        values << p.toObject().value(name).toInt(-1);
    return values;
}

// Waits until the device's stderr has the text; the time it took, or -1.
qint64 waitForNote(SimProcess& device, const QByteArray& text, qsizetype from = 0,
                   int timeoutMs = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        if (device.errors().indexOf(text, from) >= 0)
            return clock.elapsed();
        device.process().waitForReadyRead(5);
    }
    return -1;
}

} // namespace

Q_DECLARE_METATYPE(QList<int>)

// psxpad-cli's options for psxpad's own adapter, end to end against its firmware on the
// simulated board, and against psxpad-sim, an adapter that answers only the poll.
class TestCliExtended : public QObject
{
    Q_OBJECT
private slots:
    void pressuresArriveExactly_data();
    void pressuresArriveExactly();
    void wornPadIsCountedNeverShownAsPressure_data();
    void wornPadIsCountedNeverShownAsPressure();
    void padWithoutPressureSaysWhy_data();
    void padWithoutPressureSaysWhy();
    void motorSettingsReachThePad_data();
    void motorSettingsReachThePad();
    void killedCliStopsTheMotorsWithinOneSecond();
    void padPluggedBackIsConfiguredAgain();
    void infoNamesAdapterPadAndMode_data();
    void infoNamesAdapterPadAndMode();
    void sweepFindsTheFastestClockThePadTakes_data();
    void sweepFindsTheFastestClockThePadTakes();
    void interruptedSweepPutsTheClockBack_data();
    void interruptedSweepPutsTheClockBack();
    void motorsAreKeptRunning();
    void closedOutputLeavesTheAdapterAsFound();
    void seedAdapter_data();
    void seedAdapter();
    void sticksWithAnyAdapter_data();
    void sticksWithAnyAdapter();
    void fieldsNameEachKind_data();
    void fieldsNameEachKind();
};

void TestCliExtended::pressuresArriveExactly_data()
{
    QTest::addColumn<QString>("set");
    QTest::addColumn<QList<int>>("pressures");
    QTest::addColumn<QByteArray>("names");
    QTest::newRow("none pressed") << "" << QList<int>(12, 0) << QByteArray();
    QTest::newRow("each its own value")
        << "right=1,left=2,up=3,down=4,triangle=5,circle=6,cross=7,square=8,l1=9,r1=10,l2=11,r2=12"
        << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}
        << QByteArray("Up Right Down Left Square Cross Circle Triangle R1 L1 R2 L2");
    QTest::newRow("the ends of the range, a subset")
        << "cross=255,l2=1,up=128" << QList<int>{0, 0, 128, 0, 0, 0, 255, 0, 0, 0, 1, 0}
        << QByteArray("Up Cross L2");
}

void TestCliExtended::pressuresArriveExactly()
{
    QFETCH(QString, set);
    QFETCH(QList<int>, pressures);
    QFETCH(QByteArray, names);
    SimProcess adapter;
    QStringList args;
    if (!set.isEmpty())
        args << "--pressure" << set;
    QVERIFY(adapter.start(adapterSim(), args));

    const CliRun json =
        runCli({"--pressure", "--json", "--count", "20", "--interval", "30", adapter.port()});
    QVERIFY2(json.exitCode == 0, json.err.constData());
    QCOMPARE(json.out.size(), 20);
    // Timed from the request's write to the frame's last byte: no shorter than the 25-byte
    // frame takes on the line at 57600 baud.
    const Summary summary = summaryOf(json.err);
    QVERIFY2(summary.medianMs >= 25 * 10 * 1000.0 / 57600, json.err.constData());
    for (const QByteArray& line : json.out) {
        QCOMPARE(pressuresOf(line), pressures);
        QCOMPARE(QJsonDocument::fromJson(line).object().value("id").toInt(), 0x79);
    }

    QByteArrayList values;
    for (int p : pressures)
        values << QByteArray::number(p);
    const CliRun text = runCli({"--pressure", "--count", "5", "--interval", "30", adapter.port()});
    QVERIFY2(text.exitCode == 0, text.err.constData());
    QCOMPARE(text.out.size(), 5);
    for (const QByteArray& line : text.out) {
        // The time, the kind, the bytes, then the pressures after "p".
        const QByteArrayList fields = line.simplified().split(' ');
        QVERIFY2(fields.size() >= 5 && fields.at(1) == "dualshock2" && fields.at(3) == "p" &&
                     fields.at(4) == values.join(','),
                 line.constData());
        QCOMPARE(fields.mid(5).join(' '), names);
    }
    // The run's mode was the run's: the pad is left as it was found, pressure off.
    const CliRun info = runCli({"--info", adapter.port()});
    QCOMPARE(info.out.value(4),
             QByteArray("the adapter sets: analog, Analog button locked, pressure off"));
    QCOMPARE(info.out.value(3), QByteArray("pad: DualShock 2, analog (ID 0x73), LED on"));
}

// The bus result marks the exchange: such answers are shown as the poll would show them, with
// no pressures, and the adapter counts them.
void TestCliExtended::wornPadIsCountedNeverShownAsPressure_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QByteArray>("counted");
    QTest::addColumn<QString>("damage"); // as the line marks it
    QTest::newRow("drops the 0x5A") << "drop-5a" << QByteArray("wrong 0x5A") << "wrong 0x5A";
    QTest::newRow("answers short") << "short" << QByteArray("no ACK") << "no ACK";
    QTest::newRow("a board without the ACK wire") << "no-ack" << QByteArray("no ACK") << "no ACK";
}

void TestCliExtended::wornPadIsCountedNeverShownAsPressure()
{
    QFETCH(QString, fault);
    QFETCH(QByteArray, counted);
    QFETCH(QString, damage);
    SimProcess adapter;
    QVERIFY(adapter.start(adapterSim(), {"--pressure", "cross=200", "--fault", fault}));
    const CliRun run =
        runCli({"--pressure", "--json", "--count", "10", "--interval", "30", adapter.port()});
    QVERIFY2(!run.out.isEmpty(), run.err.constData());
    for (const QByteArray& line : run.out) {
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        QVERIFY2(o.contains("pressure") && o.value("pressure").isNull(), line.constData());
        QVERIFY2(o.value("damage").toString() == damage, line.constData());
    }
    // Damaged answers are answers all the same, and a failure of the run.
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(QByteArray::number(run.out.size()) + " answers damaged on the bus"),
             run.err.constData());
    QVERIFY2(!run.err.contains("without pressures"), run.err.constData());
    const CliRun text = runCli({"--pressure", "--count", "3", "--interval", "30", adapter.port()});
    QCOMPARE(text.out.size(), 3);
    for (const QByteArray& line : text.out)
        QVERIFY2(line.endsWith("  damaged: " + damage.toLatin1()), line.constData());
    const CliRun info = runCli({"--info", adapter.port()});
    QVERIFY2(info.exitCode == 0, info.err.constData());
    const QByteArray counters = info.out.join('\n');
    const QRegularExpression none(QStringLiteral("\\b0 ") + QString::fromLatin1(counted));
    QVERIFY2(counters.contains(counted) && !none.match(QString::fromLatin1(counters)).hasMatch(),
             counters.constData());
}

// --pressure on a pad that has none says why, once, names the pad, and fails the run; the lines
// say "p none" as before.
void TestCliExtended::padWithoutPressureSaysWhy_data()
{
    QTest::addColumn<QString>("pad");
    QTest::addColumn<QByteArray>("why");
    QTest::newRow("DualShock") << "dualshock"
                               << QByteArray("no pressures: the pad is a DualShock, analog "
                                             "(ID 0x73)");
    QTest::newRow("digital") << "digital"
                             << QByteArray("no pressures: the pad is a digital pad, digital "
                                           "(ID 0x41)");
}

void TestCliExtended::padWithoutPressureSaysWhy()
{
    QFETCH(QString, pad);
    QFETCH(QByteArray, why);
    SimProcess adapter;
    QVERIFY(adapter.start(adapterSim(), {"--pad", pad}));
    const CliRun run = runCli({"--pressure", "--count", "6", "--interval", "30", adapter.port()});
    QCOMPARE(run.out.size(), 6);
    for (const QByteArray& line : run.out)
        QVERIFY2(line.contains("  p none"), line.constData());
    QVERIFY2(run.err.count(why) == 1, run.err.constData());
    QVERIFY2(run.err.contains("6 answers without pressures: the pad has none"),
             run.err.constData());
    QCOMPARE(run.exitCode, 1);
}

void TestCliExtended::motorSettingsReachThePad_data()
{
    QTest::addColumn<QString>("motors");
    QTest::addColumn<QByteArray>("note");
    QTest::addColumn<int>("ending"); // 0: its count; otherwise the signal that ends it
    QTest::newRow("both, to the count")
        << "small=on,large=200" << QByteArray("motors: small=on large=200") << 0;
    QTest::newRow("large alone, Ctrl-C")
        << "large=96" << QByteArray("motors: small=off large=96") << int(SIGINT);
    QTest::newRow("small alone, SIGTERM")
        << "small=on" << QByteArray("motors: small=on large=0") << int(SIGTERM);
}

void TestCliExtended::motorSettingsReachThePad()
{
    QFETCH(QString, motors);
    QFETCH(QByteArray, note);
    QFETCH(int, ending);
    SimProcess adapter;
    QVERIFY(adapter.start(adapterSim(), {}));
    RunningCli cli;
    QStringList args{"--motors", motors, "--interval", "50", adapter.port()};
    if (ending == 0)
        args << "--count"
             << "10";
    QVERIFY(cli.start(args));
    QVERIFY2(cli.waitForLine("128,128,128,128"), cli.process.readAllStandardError().constData());
    QVERIFY2(waitForNote(adapter, note) >= 0, adapter.errors().constData());
    const qsizetype started = adapter.errors().indexOf(note);
    if (ending != 0)
        ::kill(pid_t(cli.process.processId()), ending);
    QVERIFY(cli.process.waitForFinished(10000));
    QCOMPARE(cli.process.exitCode(), 0);
    // Stopped by the program itself before it let go of the port, not by the watchdog.
    QVERIFY2(waitForNote(adapter, "port closed", started) >= 0, adapter.errors().constData());
    const QByteArray errors = adapter.errors();
    const qsizetype stopped = errors.indexOf("motors: small=off large=0", started);
    const qsizetype closed = errors.indexOf("port closed", started);
    QVERIFY2(stopped > started && closed > stopped, errors.constData());
}

void TestCliExtended::killedCliStopsTheMotorsWithinOneSecond()
{
    SimProcess adapter;
    QVERIFY(adapter.start(adapterSim(), {}));
    RunningCli cli;
    QVERIFY(cli.start({"--motors", "small=on,large=255", "--interval", "100", adapter.port()}));
    QVERIFY(cli.waitForLine("128,128,128,128"));
    QVERIFY(waitForNote(adapter, "motors: small=on large=255") >= 0);
    const qsizetype from = adapter.errors().size();
    cli.process.kill();
    QVERIFY(cli.process.waitForFinished(5000));
    // The watchdog counts from the last request, which was at most one interval before the
    // kill: 1 s from it, plus room for the simulated board to say so on a busy machine.
    const qint64 ms = waitForNote(adapter, "motors: small=off large=0", from, 5000);
    qInfo("motors stopped %lld ms after SIGKILL", ms);
    QVERIFY2(ms >= 0 && ms <= 1000 + 500, adapter.errors().constData());
}

void TestCliExtended::padPluggedBackIsConfiguredAgain()
{
    SimProcess adapter;
    QVERIFY(adapter.start(adapterSim(), {"--pressure", "square=77"}));
    RunningCli cli;
    QVERIFY(cli.start({"--pressure", "--json", "--interval", "30", adapter.port()}));
    QVERIFY2(cli.waitForLine("\"square\":77"), cli.lines.join('\n').constData());
    adapter.process().write("p");
    adapter.process().waitForBytesWritten();
    QVERIFY2(cli.waitForLine("\"pressure\":null"), cli.lines.join('\n').constData());
    QVERIFY(cli.waitForLine("255,255,255,255,255,255,255,255"));
    const qsizetype unplugged = cli.lines.size();
    adapter.process().write("p");
    adapter.process().waitForBytesWritten();
    // Back digital, as a pad that comes back is; the adapter puts pressure on again by itself.
    QVERIFY2(cli.waitForLine("\"square\":77"), cli.lines.mid(unplugged).join('\n').constData());
    ::kill(pid_t(cli.process.processId()), SIGINT);
    QVERIFY(cli.process.waitForFinished(10000));
    const QByteArray err = cli.process.readAllStandardError();
    // The pad's absence is no fault of the line: every full poll was answered.
    QVERIFY2(err.contains(" 0 unanswered"), err.constData());
}

void TestCliExtended::infoNamesAdapterPadAndMode_data()
{
    QTest::addColumn<QString>("pad");
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("DualShock 2") << "dualshock2"
                                 << QByteArray("pad: DualShock 2, analog (ID 0x73), LED on");
    QTest::newRow("DualShock") << "dualshock"
                               << QByteArray("pad: DualShock, analog (ID 0x73), LED on");
    QTest::newRow("digital") << "digital" << QByteArray("pad: digital pad, digital (ID 0x41)");
    QTest::newRow("no pad") << "none" << QByteArray("pad: no pad");
}

void TestCliExtended::infoNamesAdapterPadAndMode()
{
    QFETCH(QString, pad);
    QFETCH(QByteArray, line);
    SimProcess adapter;
    QVERIFY(adapter.start(adapterSim(), {"--pad", pad}));
    const CliRun run = runCli({"--info", adapter.port()});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QVERIFY2(run.out.size() == 7, run.out.join('\n').constData());
    QCOMPARE(run.out.at(0), adapter.port().toLocal8Bit() + ": psxpad adapter, protocol 4");
    QCOMPARE(run.out.at(1),
             QByteArray("commands: full poll, pad info, mode, motors, bus clock, counters"));
    QCOMPARE(run.out.at(3), line);
    QCOMPARE(run.out.at(4),
             QByteArray("the adapter sets: analog, Analog button locked, pressure off"));
    QVERIFY2(run.out.at(5).startsWith("counters: "), run.out.at(5).constData());
    QVERIFY2(run.out.at(6).endsWith(" pad gone, 0 pad back"), run.out.at(6).constData());
    for (const QByteArray& l : run.out)
        QVERIFY2(l.size() <= 80, l.constData());
}

void TestCliExtended::sweepFindsTheFastestClockThePadTakes_data()
{
    QTest::addColumn<QStringList>("pad");
    QTest::addColumn<QList<int>>("answered"); // at 125, 250 and 500 kHz
    QTest::addColumn<int>("exitCode");
    QTest::newRow("a pad that takes every clock") << QStringList{} << QList<int>{50, 50, 50} << 0;
    QTest::newRow("a pad that fails above 250 kHz")
        << QStringList{"--max-clock", "250000"} << QList<int>{50, 50, 0} << 1;
    QTest::newRow("no pad") << QStringList{"--pad", "none"} << QList<int>{0, 0, 0} << 1;
}

void TestCliExtended::sweepFindsTheFastestClockThePadTakes()
{
    QFETCH(QStringList, pad);
    QFETCH(QList<int>, answered);
    QFETCH(int, exitCode);
    SimProcess adapter;
    QVERIFY(adapter.start(adapterSim(), pad));
    const CliRun run = runCli({"--sweep", adapter.port()}, 60000);
    QVERIFY2(run.exitCode == exitCode, (run.out.join('\n') + run.err).constData());
    const QStringList clocks{"125 kHz", "250 kHz", "500 kHz"};
    // Each clock's share, then its counters on two lines.
    QCOMPARE(run.out.size(), 3 * clocks.size());
    for (int i = 0; i < clocks.size(); ++i) {
        const QByteArray head = run.out.at(3 * i).trimmed();
        QVERIFY2(head.startsWith(clocks.at(i).toLatin1() + ": " +
                                 QByteArray::number(answered.at(i)) + " of 50 answered"),
                 head.constData());
        QVERIFY2(run.out.at(3 * i + 1).contains("50 exchanges"), run.out.at(3 * i + 1).constData());
    }
    // The sweep leaves the clock as it found it, and the counters as they count: read, not
    // reset, they still hold every clock's exchanges.
    const CliRun info = runCli({"--info", adapter.port()});
    QVERIFY2(info.out.value(2).endsWith("now 125 kHz"), info.out.join('\n').constData());
    const QByteArray counters = info.out.value(5);
    QVERIFY2(counters.startsWith("counters: ") &&
                 counters.mid(10, counters.indexOf(' ', 10) - 10).toInt() >= 3 * 50,
             counters.constData());
}

// A sweep stopped halfway puts the clock back all the same, and says nothing of the clock it
// did not finish.
void TestCliExtended::interruptedSweepPutsTheClockBack_data()
{
    QTest::addColumn<QByteArray>("after"); // the line after which the signal comes
    QTest::addColumn<int>("signal");
    QTest::addColumn<int>("lines"); // the clocks' lines printed
    QTest::newRow("Ctrl-C while 250 kHz is swept") << QByteArray("125 kHz:") << int(SIGINT) << 3;
    QTest::newRow("SIGTERM while 500 kHz is swept, too fast for the pad")
        << QByteArray("250 kHz:") << int(SIGTERM) << 6;
    QTest::newRow("SIGHUP while 500 kHz is swept") << QByteArray("250 kHz:") << int(SIGHUP) << 6;
}

void TestCliExtended::interruptedSweepPutsTheClockBack()
{
    QFETCH(QByteArray, after);
    QFETCH(int, signal);
    QFETCH(int, lines);
    SimProcess adapter;
    QVERIFY(adapter.start(adapterSim(), {"--max-clock", "250000"}));
    RunningCli cli;
    QVERIFY(cli.start({"--sweep", adapter.port()}));
    QVERIFY2(cli.waitForLine(after, 30000), cli.lines.join('\n').constData());
    ::kill(pid_t(cli.process.processId()), signal);
    QVERIFY(cli.process.waitForFinished(10000));
    QCOMPARE(cli.process.exitCode(), 1);
    while (cli.process.canReadLine())
        cli.lines << cli.process.readLine().trimmed();
    const QByteArray out = cli.lines.join('\n');
    QVERIFY2(cli.lines.size() <= lines, out.constData());
    QVERIFY2(!out.contains("500 kHz"), out.constData());
    // The plain poll that follows gets the pad's answer, not garbage at 500 kHz.
    const CliRun info = runCli({"--info", adapter.port()});
    QVERIFY2(info.out.value(2).endsWith("now 125 kHz"), info.out.join('\n').constData());
    const CliRun plain = runCli({"--count", "3", "--interval", "50", adapter.port()});
    QCOMPARE(plain.exitCode, 0);
    for (const QByteArray& line : plain.out)
        QVERIFY2(line.contains("115,90,255,255,128,128,128,128"), line.constData());
}

// The motors run for the whole run: stopped by the adapter's watchdog while this program
// stalled, or by the pad going away, they are sent again, and a line says so.
void TestCliExtended::motorsAreKeptRunning()
{
    SimProcess adapter;
    QVERIFY(adapter.start(adapterSim(), {}));
    RunningCli cli;
    QVERIFY(cli.start({"--motors", "small=on,large=200", "--interval", "50", adapter.port()}));
    QVERIFY(cli.waitForLine("128,128,128,128"));
    const QByteArray on = "motors: small=on large=200";
    const QByteArray off = "motors: small=off large=0";
    QVERIFY(waitForNote(adapter, on) >= 0);
    const pid_t pid = pid_t(cli.process.processId());
    // Stopped past the watchdog, as a loaded machine may stop it.
    const qsizetype beforeStall = adapter.errors().size();
    ::kill(pid, SIGSTOP);
    const qint64 watchdog = waitForNote(adapter, off, beforeStall, 5000);
    ::kill(pid, SIGCONT);
    QVERIFY2(watchdog >= 0, adapter.errors().constData());
    const qsizetype stopped = adapter.errors().indexOf(off, beforeStall);
    QVERIFY2(waitForNote(adapter, on, stopped) >= 0, adapter.errors().constData());
    // The pad pulled out and plugged in again.
    const qsizetype beforePlug = adapter.errors().size();
    adapter.process().write("p");
    adapter.process().waitForBytesWritten();
    QVERIFY(waitForNote(adapter, "pad unplugged", beforePlug) >= 0);
    QVERIFY(cli.waitForLine("255,255,255,255,255,255,255,255"));
    adapter.process().write("p");
    adapter.process().waitForBytesWritten();
    QVERIFY(waitForNote(adapter, "pad plugged in", beforePlug) >= 0);
    const qsizetype plugged = adapter.errors().indexOf("pad plugged in", beforePlug);
    QVERIFY2(waitForNote(adapter, on, plugged) >= 0, adapter.errors().constData());
    ::kill(pid, SIGINT);
    QVERIFY(cli.process.waitForFinished(10000));
    const QByteArray err = cli.process.readAllStandardError();
    QVERIFY2(err.count("its watchdog stopped the motors; sent them again") == 1, err.constData());
    QVERIFY2(err.count("the pad came back; sent them again") == 1, err.constData());
}

// A reader that goes away ends the run as a signal does: the adapter is put back before the
// port closes.
void TestCliExtended::closedOutputLeavesTheAdapterAsFound()
{
    SimProcess adapter;
    QVERIFY(adapter.start(adapterSim(), {}));
    // psxpad-cli ... | head -n 3
    QProcess pipeline;
    pipeline.start("sh", {"-c", "\"$0\" \"$@\" | head -n 3", cliProgram(), "--pressure", "--motors",
                          "large=150", "--interval", "30", adapter.port()});
    QVERIFY(pipeline.waitForFinished(20000));
    QCOMPARE(pipeline.readAllStandardOutput().count('\n'), 3);
    QVERIFY2(waitForNote(adapter, "port closed") >= 0, adapter.errors().constData());
    const QByteArray errors = adapter.errors();
    const qsizetype started = errors.indexOf("motors: small=off large=150");
    const qsizetype stopped = errors.indexOf("motors: small=off large=0", started);
    const qsizetype pressureOff = errors.indexOf("pad pressure off", started);
    const qsizetype closed = errors.indexOf("port closed", started);
    QVERIFY2(started >= 0 && stopped > started && pressureOff > started && closed > stopped &&
                 closed > pressureOff,
             errors.constData());
}

// An adapter that speaks only the poll: the options that need more end at once, saying so; the
// others work as ever.
void TestCliExtended::seedAdapter_data()
{
    QTest::addColumn<QStringList>("sim");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");
    QTest::newRow("--pressure") << QStringList{} << QStringList{"--pressure"} << 1 << QByteArray()
                                << QByteArray(": the adapter answers only the 8-byte poll\n");
    QTest::newRow("--motors") << QStringList{} << QStringList{"--motors", "small=on"} << 1
                              << QByteArray()
                              << QByteArray(": the adapter answers only the 8-byte poll\n");
    QTest::newRow("--sweep") << QStringList{} << QStringList{"--sweep"} << 1 << QByteArray()
                             << QByteArray(": the adapter answers only the 8-byte poll\n");
    QTest::newRow("--info")
        << QStringList{} << QStringList{"--info"} << 0
        << QByteArray(": the adapter answers only the 8-byte poll\npad: analog (ID 0x73)")
        << QByteArray();
    QTest::newRow("--info, nothing answers")
        << QStringList{"--silent"} << QStringList{"--info"} << 1 << QByteArray()
        << QByteArray(": no adapter answers\n");
}

void TestCliExtended::seedAdapter()
{
    QFETCH(QStringList, sim);
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    SimProcess seed;
    QVERIFY(seed.start(seedSim(), sim));
    QElapsedTimer clock;
    clock.start();
    const CliRun run = runCli(args + QStringList{seed.port()});
    QVERIFY2(run.exitCode == exitCode, run.err.constData());
    const QByteArray port = seed.port().toLocal8Bit();
    QCOMPARE(run.out.join('\n'), out.isEmpty() ? QByteArray() : port + out);
    if (err.isEmpty())
        QVERIFY2(run.err.isEmpty(), run.err.constData());
    else
        QCOMPARE(run.err, "psxpad-cli: " + port + err);
    // Two hellos, the second 2 s after the open, then its time limit.
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
}

void TestCliExtended::sticksWithAnyAdapter_data()
{
    QTest::addColumn<bool>("seed");
    QTest::addColumn<QStringList>("extra");
    QTest::newRow("the poll alone, psxpad-sim") << true << QStringList{};
    QTest::newRow("psxpad's adapter") << false << QStringList{};
    QTest::newRow("psxpad's adapter, with pressures") << false << QStringList{"--pressure"};
}

void TestCliExtended::sticksWithAnyAdapter()
{
    QFETCH(bool, seed);
    QFETCH(QStringList, extra);
    SimProcess device;
    QVERIFY(device.start(seed ? seedSim() : adapterSim(),
                         {"--report", "115,90,255,255,120,130,3,250"}));
    const CliRun run = runCli(QStringList{"--sticks", "--count", "5", "--interval", "20"} + extra +
                              QStringList{device.port()});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QCOMPARE(run.out.size(), 5 + 6);
    const QByteArrayList tail = run.out.mid(5);
    QCOMPARE(tail.at(0), QByteArray("RX: centre 120, noise   0, lowest 120, highest 120"));
    QCOMPARE(tail.at(1), QByteArray("RY: centre 130, noise   0, lowest 130, highest 130"));
    QCOMPARE(tail.at(2), QByteArray("LX: centre   3, noise   0, lowest   3, highest   3"));
    QCOMPARE(tail.at(3), QByteArray("LY: centre 250, noise   0, lowest 250, highest 250"));
    QVERIFY2(tail.at(4).startsWith("right stick: 0 % of the round gate"), tail.at(4).constData());
}

// Each kind through the firmware and psxpad-cli --fields: the line names it and gives its fields,
// written here by hand from the device's description.
void TestCliExtended::fieldsNameEachKind_data()
{
    QTest::addColumn<QStringList>("pad");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("jsonFields");
    QTest::newRow("neGcon") << QStringList{"--pad", "negcon", "--field", "twist=20,l=255"}
                            << QByteArray("negcon  twist=20 i=0 ii=0 l=255")
                            << QByteArray(R"({"i":0,"ii":0,"l":255,"twist":20})");
    QTest::newRow("mouse") << QStringList{"--pad", "mouse", "--field", "dx=-5"}
                           << QByteArray("mouse  dx=-5 dy=0") << QByteArray(R"({"dx":-5,"dy":0})");
    QTest::newRow("GunCon aimed") << QStringList{"--pad", "guncon", "--field", "x=200,y=100"}
                                  << QByteArray("guncon  x=200 y=100")
                                  << QByteArray(R"({"x":200,"y":100})");
    QTest::newRow("Konami gun: no fields")
        << QStringList{"--pad", "konami-gun"} << QByteArray("konami-gun") << QByteArray("{}");
    QTest::newRow("an unknown ID") << QStringList{"--pad", "unknown"}
                                   << QByteArray("unknown  id=150 255 255 255 255 255 255 255 255 "
                                                 "255 255 255 255")
                                   << QByteArray("{}");
    // Its answer's ID is a DualShock's; its type byte names it, on this line as on every other.
    QTest::newRow("DualShock 2 set to analog by the run")
        << QStringList{} << QByteArray("dualshock2  rx=128 ry=128 lx=128 ly=128")
        << QByteArray(R"({"lx":128,"ly":128,"rx":128,"ry":128})");
    QTest::newRow("multitap: slot A alone, as the socket shows it")
        << QStringList{"--slots", "mouse,negcon,none,guncon"} << QByteArray("mouse  dx=0 dy=0")
        << QByteArray(R"({"dx":0,"dy":0})");
}

void TestCliExtended::fieldsNameEachKind()
{
    QFETCH(QStringList, pad);
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, jsonFields);
    SimProcess adapter;
    QVERIFY(adapter.start(adapterSim(), pad));
    const CliRun lines = runCli({"--fields", "--count", "3", "--interval", "30", adapter.port()});
    QVERIFY2(lines.exitCode == 0, lines.err.constData());
    QCOMPARE(lines.out.size(), 3);
    for (const QByteArray& line : lines.out) {
        QVERIFY2(line.size() <= 80, line.constData());
        // The time, then the kind and its fields.
        QCOMPARE(line.trimmed().mid(line.trimmed().indexOf(' ')).trimmed(), text);
    }
    const CliRun json =
        runCli({"--fields", "--json", "--count", "2", "--interval", "30", adapter.port()});
    QVERIFY2(json.exitCode == 0, json.err.constData());
    QCOMPARE(json.out.size(), 2);
    for (const QByteArray& line : json.out) {
        const QJsonObject object = QJsonDocument::fromJson(line).object();
        QCOMPARE(object.value("kind").toString().toLatin1(),
                 text.left(text.indexOf(' ') < 0 ? text.size() : text.indexOf(' ')));
        QCOMPARE(QJsonDocument(object.value("fields").toObject()).toJson(QJsonDocument::Compact),
                 jsonFields);
    }
}

QTEST_GUILESS_MAIN(TestCliExtended)
#include "tst_cli_extended.moc"
