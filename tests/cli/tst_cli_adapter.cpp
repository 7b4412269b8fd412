// SPDX-License-Identifier: MIT
#include "cli_run.h"

#include <QRegularExpression>
#include <QTest>

namespace
{

// Not the pad at rest: a button pressed in each byte and the sticks off centre, so that an
// answer taken from the wrong place shows.
constexpr char kReport[] = "115,90,254,253,1,2,3,4";
constexpr int kIntervalMs = 20;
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
    const CliRun run =
        runCli({"--count", "50", "--interval", QString::number(kIntervalMs), adapter.port()});
    const Summary s = summaryOf(run.err);
    // A poll may go unanswered, and the answer read for the next one be the late one's tail,
    // only while the simulated board itself was behind the wall clock (its process not
    // scheduled on a busy machine), which it says, once each time, with how far behind it was:
    // then the answers to the polls written meanwhile were late through no fault of the
    // firmware's or psxpad-cli's.
    int late = 0;
    static const QRegularExpression behind(
        QStringLiteral("board behind the wall clock by (\\d+) ms"));
    for (auto match = behind.globalMatch(QString::fromUtf8(adapter.errors())); match.hasNext();)
        late += match.next().captured(1).toInt() / kIntervalMs + 1;
    const QByteArray said = run.err + "simulated board:\n" + adapter.errors();
    QVERIFY2(s.unanswered <= late, said.constData());
    QVERIFY2(run.exitCode == (s.unanswered == 0 ? 0 : 1), said.constData());
    QCOMPARE(run.out.size(), s.answers);
    // Bit 0 of byte 3 and bit 1 of byte 4 are 0: Select and R2 are pressed.
    const QByteArray right = "115,90,254,253,1,2,3,4           Select R2";
    QByteArrayList wrong;
    for (const QByteArray& line : run.out)
        if (!line.endsWith(right))
            wrong << line;
    QVERIFY2(wrong.size() <= late, (wrong.join('\n') + '\n' + said).constData());

    QCOMPARE(s.sent, 50);
    QCOMPARE(s.answers + s.unanswered, 50);
    if (late > 0)
        qInfo("the simulated board fell behind the wall clock: %d polls' answers may be late",
              late);
    QVERIFY2(s.medianMs >= kWireMs && s.medianMs <= s.p99Ms && s.p99Ms <= s.maxMs,
             run.err.constData());
    qInfo("%s", run.err.trimmed().constData());
}

QTEST_GUILESS_MAIN(TestCliAdapter)
#include "tst_cli_adapter.moc"
