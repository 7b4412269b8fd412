// SPDX-License-Identifier: MIT
#include "device_end.h"
#include "sim_controller.h"

#include <QSignalSpy>
#include <QTest>

#include <unistd.h>

namespace
{

constexpr int answerWaitMs = 3000;
// How long silence is awaited when nothing should come; a bound, not a measurement.
constexpr int quietMs = 300;

} // namespace

class TestSimController : public QObject
{
    Q_OBJECT
private slots:
    void answersPollsOnly_data();
    void answersPollsOnly();
    void reportChangesApplyToTheNextPoll();
    void splitAnswerArrivesInChunksWithTheGap();
    void strayBytesPrecedeTheAnswer_data();
    void strayBytesPrecedeTheAnswer();
    void silentNeverAnswers();
    void floodWritesWithoutPolls();
    void hangsUpAfterThePollCount();
    void opensANewPairAfterTheHangUp();
    void noticesTheProgramOpeningAndClosingThePort();
};

void TestSimController::answersPollsOnly_data()
{
    QTest::addColumn<QByteArray>("report");
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<int>("answers");
    const QByteArray custom("\x41\x00\x12\xfe\x00\xff\x31\x80", 8);
    QTest::newRow("poll") << defaultReport() << QByteArray("1") << 1;
    QTest::newRow("poll, custom report") << custom << QByteArray("1") << 1;
    QTest::newRow("other bytes") << defaultReport() << QByteArray("\x00\x30\x32\xffq", 5) << 0;
    QTest::newRow("polls among others") << custom
                                        << QByteArray("a1\x00"
                                                      "1b",
                                                      5)
                                        << 2;
}

void TestSimController::answersPollsOnly()
{
    QFETCH(QByteArray, report);
    QFETCH(QByteArray, sent);
    QFETCH(int, answers);
    SimOptions options;
    options.report = report;
    SimController sim(options);
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));
    QSignalSpy polls(&sim, &SimController::pollReceived);
    QSignalSpy written(&sim, &SimController::answerWritten);
    DeviceEnd device;
    QVERIFY(device.open(sim.devicePath()));

    QVERIFY(device.send(sent));
    QTRY_COMPARE_WITH_TIMEOUT(polls.count(), answers, answerWaitMs);
    const QByteArray expected = report.repeated(answers);
    // Reading for more than is due shows that nothing else follows.
    QCOMPARE(device.readBytes(expected.size() + 1, answers ? answerWaitMs / 4 : quietMs), expected);
    QCOMPARE(written.count(), answers);
    QCOMPARE(polls.count(), answers);
}

void TestSimController::reportChangesApplyToTheNextPoll()
{
    SimController sim;
    QVERIFY(sim.start());
    DeviceEnd device;
    QVERIFY(device.open(sim.devicePath()));
    QVERIFY(device.send("1"));
    QCOMPARE(device.readBytes(8, answerWaitMs), defaultReport());

    const QByteArray pressed("\x73\x5a\xef\xff\x80\x80\x00\xff", 8);
    QVERIFY(!sim.setReport("\x01\x02"));
    QVERIFY(sim.setReport(pressed));
    QCOMPARE(sim.report(), pressed);
    QVERIFY(device.send("1"));
    QCOMPARE(device.readBytes(8, answerWaitMs), pressed);
}

void TestSimController::splitAnswerArrivesInChunksWithTheGap()
{
    constexpr int gapMs = 250;
    SimOptions options;
    options.splitSizes = {3, 5};
    options.gapMs = gapMs;
    SimController sim(options);
    QVERIFY(sim.start());
    DeviceEnd device;
    QVERIFY(device.open(sim.devicePath()));
    const qint64 sentUs = monotonicUs();
    QVERIFY(device.send("1"));

    const QList<DeviceEnd::Arrival> first = device.readArrivals(3, answerWaitMs);
    QCOMPARE(first.size(), 1);
    QCOMPARE(first[0].bytes, defaultReport().left(3));
    const QList<DeviceEnd::Arrival> second = device.readArrivals(5, answerWaitMs);
    QCOMPARE(second.size(), 1);
    QCOMPARE(second[0].bytes, defaultReport().mid(3));
    // Measured from the poll, which came before the first chunk, so a late look at the first
    // chunk cannot shorten it.
    QVERIFY2(second[0].atUs - sentUs >= gapMs * 1000 - 1000,
             qPrintable(QString::number(second[0].atUs - sentUs)));
}

void TestSimController::strayBytesPrecedeTheAnswer_data()
{
    QTest::addColumn<int>("strayOnceCount");
    QTest::addColumn<int>("strayCount");
    QTest::addColumn<QList<int>>("strayPerAnswer");
    QTest::newRow("before every answer") << 0 << 3 << QList<int>{3, 3};
    QTest::newRow("more before the first answer only") << 2 << 1 << QList<int>{3, 1, 1};
}

void TestSimController::strayBytesPrecedeTheAnswer()
{
    QFETCH(int, strayOnceCount);
    QFETCH(int, strayCount);
    QFETCH(QList<int>, strayPerAnswer);
    SimOptions options;
    options.strayOnceCount = strayOnceCount;
    options.strayCount = strayCount;
    options.strayByte = char(0xaa);
    SimController sim(options);
    QVERIFY(sim.start());
    DeviceEnd device;
    QVERIFY(device.open(sim.devicePath()));
    for (int stray : strayPerAnswer) {
        QVERIFY(device.send("1"));
        // Reading for one more than is due shows that nothing else follows.
        QCOMPARE(device.readBytes(stray + 9, answerWaitMs / 4),
                 QByteArray(stray, char(0xaa)) + defaultReport());
    }
}

void TestSimController::silentNeverAnswers()
{
    SimOptions options;
    options.silent = true;
    SimController sim(options);
    QVERIFY(sim.start());
    QSignalSpy polls(&sim, &SimController::pollReceived);
    DeviceEnd device;
    QVERIFY(device.open(sim.devicePath()));
    QVERIFY(device.send("11"));
    QTRY_COMPARE_WITH_TIMEOUT(polls.count(), 2, answerWaitMs);
    QCOMPARE(device.readBytes(1, quietMs), QByteArray());
}

void TestSimController::floodWritesWithoutPolls()
{
    SimOptions options;
    options.flood = true;
    SimController sim(options);
    QVERIFY(sim.start());
    DeviceEnd device;
    QVERIFY(device.open(sim.devicePath()));
    const QByteArray flood = device.readBytes(4096, answerWaitMs);
    QVERIFY2(flood.size() >= 4096, qPrintable(QString::number(flood.size())));
}

void TestSimController::hangsUpAfterThePollCount()
{
    SimOptions options;
    options.hangupAfter = 2;
    SimController sim(options);
    QVERIFY(sim.start());
    QSignalSpy hungUp(&sim, &SimController::hungUp);
    DeviceEnd device;
    QVERIFY(device.open(sim.devicePath()));

    QVERIFY(device.send("1"));
    QCOMPARE(device.readBytes(8, answerWaitMs), defaultReport());
    QVERIFY(!device.waitForHangUp(quietMs));
    QVERIFY(device.send("1"));
    // The last answer is still delivered before the line goes.
    QCOMPARE(device.readBytes(8, answerWaitMs), defaultReport());
    QVERIFY(device.waitForHangUp(answerWaitMs));
    QCOMPARE(hungUp.count(), 1);
    QVERIFY(!sim.isRunning());
    char byte = 0;
    const ssize_t n = ::read(device.fd(), &byte, 1);
    QVERIFY(n == 0 || (n < 0 && errno == EIO));
}

void TestSimController::opensANewPairAfterTheHangUp()
{
    SimOptions options;
    options.hangupAfter = 1;
    options.reannounceMs = 50;
    SimController sim(options);
    QVERIFY(sim.start());
    QSignalSpy reopened(&sim, &SimController::reopened);
    {
        DeviceEnd device;
        QVERIFY(device.open(sim.devicePath()));
        QVERIFY(device.send("1"));
        QCOMPARE(device.readBytes(8, answerWaitMs), defaultReport());
        QVERIFY(device.waitForHangUp(answerWaitMs));
    }
    QVERIFY(reopened.wait(answerWaitMs));
    QCOMPARE(reopened[0][0].toString(), sim.devicePath());
    DeviceEnd device;
    QVERIFY(device.open(sim.devicePath()));
    QVERIFY(device.send("1"));
    QCOMPARE(device.readBytes(8, answerWaitMs), defaultReport());
}

void TestSimController::noticesTheProgramOpeningAndClosingThePort()
{
    SimController sim;
    QVERIFY(sim.start());
    QSignalSpy changes(&sim, &SimController::clientChanged);
    // The pair's own descriptor on the device side is not a program holding the port.
    QVERIFY(!changes.wait(quietMs));
    QVERIFY(!sim.clientOpen());

    DeviceEnd device;
    QVERIFY(device.open(sim.devicePath()));
    QVERIFY(changes.wait(answerWaitMs));
    QCOMPARE(changes.last()[0].toBool(), true);
    QCOMPARE(sim.clientPid(), qint64(::getpid()));

    device.close();
    QVERIFY(changes.wait(answerWaitMs));
    QCOMPARE(changes.last()[0].toBool(), false);
    QVERIFY(!sim.clientOpen());
}

QTEST_GUILESS_MAIN(TestSimController)
#include "tst_sim_controller.moc"
