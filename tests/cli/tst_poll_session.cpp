// SPDX-License-Identifier: MIT
#include "adapter_run.h"
#include "fake_serial_backend.h"
#include "serial_link.h"

#include <QTest>

// psxpad-cli's run over a device the test plays by hand: what becomes of each poll that is due.
class TestPollSession : public QObject
{
    Q_OBJECT
private slots:
    void pollsNotSentAreCountedByTheirCause();
};

void TestPollSession::pollsNotSentAreCountedByTheirCause()
{
    auto backend = std::make_unique<FakeSerialBackend>();
    FakeSerialBackend* device = backend.get();
    SerialLink link(std::move(backend));
    link.setPort(QStringLiteral("pad"));
    link.open();
    CliOptions options;
    options.port = QStringLiteral("pad");
    options.intervalMs = 20;
    QByteArray notes;
    AnswerPrinter printer(options, nullptr, [](const QByteArray&) { return true; });
    AdapterRun session(link, options, printer, [&notes](const QByteArray& note) { notes += note; });
    session.start();
    const PollTally& tally = session.tally();

    QTRY_VERIFY_WITH_TIMEOUT(tally.sent >= 2, 5000);
    // The driver still writes the poll before: the polls due meanwhile go nowhere.
    device->stalled = true;
    const qint64 sentBeforeStall = tally.sent;
    QTRY_VERIFY_WITH_TIMEOUT(tally.stalled >= 3, 5000);
    QCOMPARE(tally.sent, sentBeforeStall);
    QCOMPARE(device->written, QByteArray(sentBeforeStall, '1'));
    QCOMPARE(tally.notSent, qint64(0));
    QVERIFY(!tally.portLost);

    device->stalled = false;
    QTRY_VERIFY_WITH_TIMEOUT(tally.sent > sentBeforeStall, 5000);
    const qint64 stalled = tally.stalled;

    // Gone is another cause, counted apart.
    device->goAway(5);
    QTRY_VERIFY_WITH_TIMEOUT(tally.notSent >= 2, 5000);
    QCOMPARE(tally.stalled, stalled);
    QVERIFY(tally.portLost);
    QVERIFY2(notes.contains(" lost: ReadFile function failed (win error code: 5)"),
             notes.constData());
    session.stop();

    const QByteArray summary = summaryText(tally);
    QVERIFY2(
        summary.contains(QByteArray::number(stalled) + " polls not sent: the line is stalled\n"),
        summary.constData());
    QVERIFY2(summary.contains(" not sent: the port was gone\n"), summary.constData());
    QCOMPARE(exitCodeFor(tally), 1);
}

QTEST_GUILESS_MAIN(TestPollSession)
#include "tst_poll_session.moc"
