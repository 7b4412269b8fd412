// SPDX-License-Identifier: MIT
#include "cli_run.h"

#include <QTest>

namespace
{

// Not the pad at rest: a button pressed in each byte and the sticks off centre, so that an
// answer taken from the wrong place shows.
constexpr char kReport[] = "115,90,254,253,1,2,3,4";
// Eight bytes of 10 bits at 57600 baud: no answer can be quicker.
constexpr double kWireMs = 8 * 10 * 1000.0 / 57600;

} // namespace

// The adapter's firmware on the simulated board, checked end to end through psxpad-cli: what a
// maker of an adapter runs against the real one.
class TestCliAdapter : public QObject
{
    Q_OBJECT
private slots:
    void fiftyPollsAt20MsAllAnswered();
};

void TestCliAdapter::fiftyPollsAt20MsAllAnswered()
{
    SimProcess adapter;
    // The build's firmware, or the image PSXPAD_ADAPTER_FIRMWARE names (the Arduino sketch's).
    QStringList arguments{"--report", kReport};
    if (const QString image = qEnvironmentVariable("PSXPAD_ADAPTER_FIRMWARE"); !image.isEmpty())
        arguments << "--firmware" << image;
    QVERIFY(adapter.start(QStringLiteral(PSXPAD_ADAPTER_SIM_EXE), arguments));
    const CliRun run = runCli({"--count", "50", "--interval", "20", adapter.port()});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QCOMPARE(run.out.size(), 50);
    // Bit 0 of byte 3 and bit 1 of byte 4 are 0: Select and R2 are pressed.
    const QByteArray right = "115,90,254,253,1,2,3,4           Select R2";
    for (const QByteArray& line : run.out)
        QVERIFY2(line.endsWith(right), line.constData());

    const Summary s = summaryOf(run.err);
    QCOMPARE(s.sent, 50);
    QCOMPARE(s.answers, 50);
    QCOMPARE(s.unanswered, 0);
    QVERIFY2(s.medianMs >= kWireMs && s.medianMs <= s.p99Ms && s.p99Ms <= s.maxMs,
             run.err.constData());
    qInfo("%s", run.err.trimmed().constData());
}

QTEST_GUILESS_MAIN(TestCliAdapter)
#include "tst_cli_adapter.moc"
