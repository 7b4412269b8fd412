// SPDX-License-Identifier: MIT
#include "cli_wine_run.h"
#include "psxpad_version.h"

#include <QTest>

// psxpad-cli.exe under wine, as a Windows user runs it, against the Linux simulator behind wine
// COM ports (run_wine_test.sh starts one per device and names its port in PSXPAD_TEST_<VAR>).

namespace
{

constexpr char kReport[] = "1,2,254,191,5,6,7,8";
// Bits 0 of byte 3 and 6 of byte 4 are 0: Select and Cross are pressed, as a pad sends them.
constexpr char kReportNames[] = "Select Cross";

QByteArray joined(const QByteArrayList& lines)
{
    return lines.join('\n');
}

} // namespace

class TestCliWine : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void answersAsTheDeviceSendsThem_data();
    void answersAsTheDeviceSendsThem();
    void eachLossIsNotedOnceAndAnswersResume();
    void aMissingPortIsNamedWithItsWindowsNumber();
    void usageErrorsAndVersion();
};

void TestCliWine::initTestCase()
{
    for (const char* device : {"CLEAN", "SPLIT", "STRAY", "SILENT", "HANGUP", "MISSING"})
        QVERIFY2(!portOf(device).isEmpty(), device);
}

void TestCliWine::answersAsTheDeviceSendsThem_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<int>("answers");
    // The median answer time is at least this: the measure runs to the 8th byte.
    QTest::addColumn<double>("minMedianMs");
    QTest::newRow("clean") << "CLEAN" << 8 << 0 << 8 << 0.0;
    QTest::newRow("byte by byte, 5 ms apart") << "SPLIT" << 6 << 0 << 6 << 35.0;
    QTest::newRow("stray bytes before every answer") << "STRAY" << 6 << 0 << 6 << 0.0;
    QTest::newRow("silent") << "SILENT" << 4 << 1 << 0 << -1.0;
}

void TestCliWine::answersAsTheDeviceSendsThem()
{
    QFETCH(QString, device);
    QFETCH(int, count);
    QFETCH(int, exitCode);
    QFETCH(int, answers);
    QFETCH(double, minMedianMs);
    // Wine's round trip through the pseudo-terminal is about 10 ms; 100 ms leaves the byte-by-byte
    // answer room on a busy machine.
    const CliRun run = runOnWindows(
        {"--count", QString::number(count), "--interval", "100", portOf(device.toLatin1())});
    QVERIFY2(run.exitCode == exitCode, run.err.constData());
    QVERIFY2(run.out.size() == answers, (joined(run.out) + '\n' + run.err).constData());
    const QByteArray right = QByteArray(kReport) + "  " + kReportNames;
    double previous = -1;
    for (const QByteArray& line : run.out) {
        QVERIFY2(bytesOfLine(line) == kReport && line.simplified().endsWith(right.simplified()),
                 line.constData());
        const double t = timeOfLine(line);
        QVERIFY2(t > previous, line.constData());
        previous = t;
    }
    const Summary s = summaryOf(run.err);
    QCOMPARE(s.sent, count);
    QCOMPARE(s.answers, answers);
    QCOMPARE(s.unanswered, count - answers);
    QVERIFY2(!run.err.contains(" lost:"), run.err.constData());
    if (answers == 0) {
        QVERIFY2(run.err.contains("answer time: no answers"), run.err.constData());
        return;
    }
    QVERIFY2(s.medianMs >= minMedianMs, run.err.constData());
    QVERIFY(s.medianMs <= s.p99Ms && s.p99Ms <= s.maxMs);
}

// The simulator hangs up after 5 polls and comes back 600 ms later; its COM port is gone
// meanwhile, as an unplugged adapter's is. Under wine the vanished device fails the next write
// (21).
void TestCliWine::eachLossIsNotedOnceAndAnswersResume()
{
    constexpr int kPolls = 16;
    constexpr int kIntervalMs = 100;
    const QString port = portOf("HANGUP");
    const CliRun run = runOnWindows(
        {"--count", QString::number(kPolls), "--interval", QString::number(kIntervalMs), port});
    QVERIFY2(run.exitCode == 1, run.err.constData());
    for (const QByteArray& line : run.out)
        QVERIFY2(bytesOfLine(line) == kReport, (joined(run.out) + '\n' + run.err).constData());

    // Wine fails the next write with ERROR_NOT_READY, or the waiting read with
    // ERROR_BROKEN_PIPE: both mean the device went away.
    const QByteArray lostAt = "psxpad-cli: " + port.toLatin1() + " lost: ReadFile function failed ";
    const QByteArray goesOn = "; polling goes on and reopens it when the adapter is back";
    const QByteArrayList lost{
        lostAt + "(win error code: 21): the device is not ready: it went away (unplugged)" + goesOn,
        lostAt + "(win error code: 109): the device went away (unplugged)" + goesOn};
    const QByteArray reopened = "psxpad-cli: " + port.toLatin1() + " reopened; answers resume";
    // Each loss is one line and each return another, in turn: the simulator hangs up after
    // every 5 polls of each device it makes.
    QByteArrayList notes;
    for (const QByteArray& line : run.err.split('\n')) {
        if (line.contains(" lost:") || line.contains(" reopened;"))
            notes << line;
    }
    QVERIFY2(notes.size() >= 2, run.err.constData());
    for (qsizetype i = 0; i < notes.size(); ++i)
        QVERIFY2(i % 2 == 0 ? lost.contains(notes.at(i)) : notes.at(i) == reopened,
                 run.err.constData());

    // The first device answered its 5 polls, the second the ones after the gap.
    QVERIFY2(run.out.size() > 5, joined(run.out).constData());
    const double away = double(5 * kIntervalMs + 600) / 1000.0;
    QVERIFY2(timeOfLine(run.out.constLast()) > away, joined(run.out).constData());
    const Summary s = summaryOf(run.err);
    QCOMPARE(s.answers, run.out.size());
    QVERIFY2(run.err.contains(" not sent: the port was gone\n"), run.err.constData());
}

void TestCliWine::aMissingPortIsNamedWithItsWindowsNumber()
{
    const QString port = portOf("MISSING");
    const CliRun run = runOnWindows({"--count", "1", port});
    QCOMPARE(run.exitCode, 1);
    QVERIFY(run.out.isEmpty());
    QCOMPARE(run.err, "psxpad-cli: cannot open " + port.toLatin1() +
                          ": Unable to open com port (win error code: 2): no such port; check "
                          "the name (Device Manager, Ports (COM & LPT), lists them); plug the "
                          "adapter in\n");
}

void TestCliWine::usageErrorsAndVersion()
{
    const CliRun wrong = runOnWindows({"--interval", "5", portOf("CLEAN")});
    QCOMPARE(wrong.exitCode, 2);
    QVERIFY2(wrong.err.startsWith("psxpad-cli: --interval: needs a whole number from 10 to 500"),
             wrong.err.constData());
    const CliRun version = runOnWindows({"--version"});
    QCOMPARE(version.exitCode, 0);
    QCOMPARE(version.out.value(0), QByteArray("psxpad-cli " PSXPAD_VERSION));
}

QTEST_GUILESS_MAIN(TestCliWine)
#include "tst_cli_wine.moc"
