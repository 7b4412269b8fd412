// SPDX-License-Identifier: MIT
#include "device_end.h"
#include "sim_controller.h"

#include <QEventLoop>
#include <QSignalSpy>
#include <QSocketNotifier>
#include <QTest>
#include <QTimer>

#include <unistd.h>

namespace
{

constexpr int kAnswerWaitMs = 3000;
// How long silence is awaited when nothing should come; a bound, not a measurement.
constexpr int kQuietMs = 300;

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
    void floodKeepsItsRate_data();
    void floodKeepsItsRate();
    void floodRepeatsItsPattern_data();
    void floodRepeatsItsPattern();
    void answerHooksFireOncePerAnswer_data();
    void answerHooksFireOncePerAnswer();
    void reportSetOnThePollIsItsAnswer();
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
    QTRY_COMPARE_WITH_TIMEOUT(polls.count(), answers, kAnswerWaitMs);
    const QByteArray expected = report.repeated(answers);
    // Reading for more than is due shows that nothing else follows.
    QCOMPARE(device.readBytes(expected.size() + 1, answers ? kAnswerWaitMs / 4 : kQuietMs),
             expected);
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
    QCOMPARE(device.readBytes(8, kAnswerWaitMs), defaultReport());

    const QByteArray pressed("\x73\x5a\xef\xff\x80\x80\x00\xff", 8);
    QVERIFY(!sim.setReport("\x01\x02"));
    QVERIFY(sim.setReport(pressed));
    QCOMPARE(sim.report(), pressed);
    QVERIFY(device.send("1"));
    QCOMPARE(device.readBytes(8, kAnswerWaitMs), pressed);
}

void TestSimController::splitAnswerArrivesInChunksWithTheGap()
{
    constexpr int kGapMs = 250;
    SimOptions options;
    options.splitSizes = {3, 5};
    options.gapMs = kGapMs;
    SimController sim(options);
    QVERIFY(sim.start());
    DeviceEnd device;
    QVERIFY(device.open(sim.devicePath()));
    const qint64 sentUs = monotonicUs();
    QVERIFY(device.send("1"));

    const QList<DeviceEnd::Arrival> first = device.readArrivals(3, kAnswerWaitMs);
    QCOMPARE(first.size(), 1);
    QCOMPARE(first[0].bytes, defaultReport().left(3));
    const QList<DeviceEnd::Arrival> second = device.readArrivals(5, kAnswerWaitMs);
    QCOMPARE(second.size(), 1);
    QCOMPARE(second[0].bytes, defaultReport().mid(3));
    // Measured from the poll, which came before the first chunk, so a late look at the first
    // chunk cannot shorten it.
    QVERIFY2(second[0].atUs - sentUs >= kGapMs * 1000 - 1000,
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
        QCOMPARE(device.readBytes(stray + 9, kAnswerWaitMs / 4),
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
    QTRY_COMPARE_WITH_TIMEOUT(polls.count(), 2, kAnswerWaitMs);
    QCOMPARE(device.readBytes(1, kQuietMs), QByteArray());
}

void TestSimController::floodWritesWithoutPolls()
{
    SimOptions options;
    options.flood = true;
    SimController sim(options);
    QVERIFY(sim.start());
    DeviceEnd device;
    QVERIFY(device.open(sim.devicePath()));
    const QByteArray flood = device.readBytes(4096, kAnswerWaitMs);
    QVERIFY2(flood.size() >= 4096, qPrintable(QString::number(flood.size())));
}

void TestSimController::floodKeepsItsRate_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("blockUs");
    // A byte every 2 ms: each has time to be a write of its own even on a busy machine.
    QTest::newRow("byte by byte, 500 bytes/s") << 500 << 0;
    QTest::newRow("byte by byte, the line's 5760 bytes/s") << 5760 << 0;
    QTest::newRow("10 ms blocks, 5760 bytes/s") << 5760 << 10000;
    QTest::newRow("1 ms blocks, 20000 bytes/s") << 20000 << 1000;
}

void TestSimController::floodKeepsItsRate()
{
    QFETCH(int, rate);
    QFETCH(int, blockUs);
    SimOptions options;
    options.flood = true;
    options.floodRate = rate;
    options.floodBlockUs = blockUs;
    SimController sim(options);
    QSignalSpy writes(&sim, &SimController::floodWritten);
    const qint64 startUs = monotonicUs();
    QVERIFY(sim.start());
    DeviceEnd device;
    QVERIFY(device.open(sim.devicePath()));
    // Polls are read and not answered: the stream goes on as it was.
    QVERIFY(device.send("1"));
    // Read from the same event loop as the controller's, so that the reader never keeps the
    // controller waiting and a write of its own arrives on its own.
    QByteArray got;
    QSocketNotifier readable(device.fd(), QSocketNotifier::Read);
    connect(&readable, &QSocketNotifier::activated, this, [&] {
        char buffer[4096];
        const ssize_t n = ::read(device.fd(), buffer, sizeof buffer);
        if (n > 0)
            got.append(buffer, n);
    });
    QEventLoop loop;
    QTimer::singleShot(800, &loop, &QEventLoop::quit);
    loop.exec();
    const qint64 elapsedUs = monotonicUs() - startUs;
    qint64 written = 0;
    for (const QList<QVariant>& write : writes)
        written += write[0].toLongLong();
    // The last write may still wait in the device side; with the loop stopped, no more come.
    char rest[4096];
    for (ssize_t n = 0; (n = ::read(device.fd(), rest, sizeof rest)) > 0;)
        got.append(rest, n);
    const double expected = double(rate) * double(elapsedUs) / 1e6;
    const QString counts = QStringLiteral("%1 bytes read, %2 written in %3 writes, %4 due")
                               .arg(got.size())
                               .arg(written)
                               .arg(writes.size())
                               .arg(expected);
    // A late look at the timer may keep the last block back; nothing may come early.
    QVERIFY2(got.size() >= expected * 0.85 - double(rate) * blockUs / 1e6 - 2, qPrintable(counts));
    QVERIFY2(double(written) <= expected + 1, qPrintable(counts));
    QCOMPARE(written, qint64(got.size()));
    // A block of whole bytes is one write, wherever the pattern wraps in it; blocks a late
    // wake-up gathered are still whole, unless a stall gathered more than a page of them.
    const qint64 blockBytes = qint64(rate) * blockUs;
    if (blockUs > 0 && blockBytes % 1000000 == 0) {
        for (const QList<QVariant>& write : writes) {
            const qint64 size = write[0].toLongLong();
            QVERIFY2(size >= 4096 || size % (blockBytes / 1000000) == 0,
                     qPrintable(QStringLiteral("a write of %1 bytes; ").arg(size) + counts));
        }
    }
    // Each byte, or each block, a write of its own: half of them at least, however busy the
    // machine; bytes gathered up to the millisecond would be a sixth at the line's rate.
    const qint64 due = blockUs > 0 ? elapsedUs / blockUs : written;
    QVERIFY2(writes.size() >= due / 2, qPrintable(counts));
    QVERIFY2(writes.size() <= due + 1, qPrintable(counts));
}

void TestSimController::floodRepeatsItsPattern_data()
{
    QTest::addColumn<QByteArray>("pattern");
    QTest::addColumn<int>("rate");
    QTest::newRow("counting bytes, full speed") << QByteArray() << 0;
    QTest::newRow("counting bytes, at a rate") << QByteArray() << 5760;
    QTest::newRow("a pattern, full speed") << QByteArray("sZ", 3) << 0;
    QTest::newRow("a pattern, at a rate") << QByteArray("sZ", 3) << 5760;
}

void TestSimController::floodRepeatsItsPattern()
{
    QFETCH(QByteArray, pattern);
    QFETCH(int, rate);
    SimOptions options;
    options.flood = true;
    options.floodRate = rate;
    options.floodPattern = pattern;
    if (pattern.isEmpty()) {
        for (int i = 0; i < 256; ++i)
            pattern += char(i);
    }
    SimController sim(options);
    QVERIFY(sim.start());
    DeviceEnd device;
    QVERIFY(device.open(sim.devicePath()));
    // Read at once as it comes, the pseudo-terminal never fills, so nothing is lost.
    const QByteArray got = device.readBytes(1000, kAnswerWaitMs).left(1000);
    QCOMPARE(got.size(), 1000);
    QCOMPARE(got, pattern.repeated(1000 / pattern.size() + 1).left(1000));
}

void TestSimController::answerHooksFireOncePerAnswer_data()
{
    QTest::addColumn<QList<int>>("splitSizes");
    QTest::addColumn<int>("strayCount");
    QTest::addColumn<QByteArrayList>("sent");
    QTest::addColumn<int>("answers");
    const QByteArrayList onePoll{"1"};
    QTest::newRow("one poll, one write") << QList<int>{} << 0 << onePoll << 1;
    QTest::newRow("polls among noise, a byte at a time")
        << QList<int>{} << 0 << QByteArrayList{"a", "1", "\xff", "1", "b"} << 2;
    QTest::newRow("two polls in one write") << QList<int>{} << 0 << QByteArrayList{"11"} << 2;
    QTest::newRow("answer written a byte at a time")
        << QList<int>{1, 1, 1, 1, 1, 1, 1, 1} << 0 << onePoll << 1;
    QTest::newRow("stray bytes first") << QList<int>{2} << 3 << onePoll << 1;
}

void TestSimController::answerHooksFireOncePerAnswer()
{
    QFETCH(QList<int>, splitSizes);
    QFETCH(int, strayCount);
    QFETCH(QByteArrayList, sent);
    QFETCH(int, answers);
    SimOptions options;
    options.splitSizes = splitSizes;
    options.strayCount = strayCount;
    SimController sim(options);
    QVERIFY(sim.start());
    QSignalSpy writing(&sim, &SimController::answerWriting);
    QSignalSpy written(&sim, &SimController::answerWritten);
    DeviceEnd device;
    QVERIFY(device.open(sim.devicePath()));
    const qint64 sentUs = monotonicUs();
    for (const QByteArray& bytes : sent) {
        QVERIFY(device.send(bytes));
        // Each piece its own arrival at the controller.
        QTest::qWait(20);
    }
    const int size = (strayCount + 8) * answers;
    const QList<DeviceEnd::Arrival> arrivals = device.readArrivals(size, kAnswerWaitMs);
    QByteArray got;
    for (const DeviceEnd::Arrival& arrival : arrivals)
        got += arrival.bytes;
    QCOMPARE(got, (QByteArray(strayCount, 0) + defaultReport()).repeated(answers));
    QCOMPARE(writing.size(), answers);
    QCOMPARE(written.size(), answers);
    qint64 previousUs = sentUs;
    for (int i = 0; i < answers; ++i) {
        const qint64 writingUs = writing[i][0].toLongLong();
        QVERIFY(writingUs >= previousUs);
        QVERIFY(writingUs <= written[i][0].toLongLong());
        previousUs = writingUs;
    }
    // No reader has the end of an answer before the time noted for it.
    QVERIFY(writing.last()[0].toLongLong() <= arrivals.last().atUs);
}

void TestSimController::reportSetOnThePollIsItsAnswer()
{
    SimController sim;
    QVERIFY(sim.start());
    int polls = 0;
    connect(&sim, &SimController::pollReceived, &sim, [&] {
        QByteArray report = defaultReport();
        report[7] = char(polls++);
        sim.setReport(report);
    });
    DeviceEnd device;
    QVERIFY(device.open(sim.devicePath()));
    QVERIFY(device.send("111"));
    const QByteArray got = device.readBytes(24, kAnswerWaitMs);
    QCOMPARE(got.size(), 24);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(got.at(i * 8 + 7), char(i));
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
    QCOMPARE(device.readBytes(8, kAnswerWaitMs), defaultReport());
    QVERIFY(!device.waitForHangUp(kQuietMs));
    QVERIFY(device.send("1"));
    // The last answer is still delivered before the line goes.
    QCOMPARE(device.readBytes(8, kAnswerWaitMs), defaultReport());
    QVERIFY(device.waitForHangUp(kAnswerWaitMs));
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
        QCOMPARE(device.readBytes(8, kAnswerWaitMs), defaultReport());
        QVERIFY(device.waitForHangUp(kAnswerWaitMs));
    }
    QVERIFY(reopened.wait(kAnswerWaitMs));
    QCOMPARE(reopened[0][0].toString(), sim.devicePath());
    DeviceEnd device;
    QVERIFY(device.open(sim.devicePath()));
    QVERIFY(device.send("1"));
    QCOMPARE(device.readBytes(8, kAnswerWaitMs), defaultReport());
}

void TestSimController::noticesTheProgramOpeningAndClosingThePort()
{
    SimController sim;
    QVERIFY(sim.start());
    QSignalSpy changes(&sim, &SimController::clientChanged);
    // The pair's own descriptor on the device side is not a program holding the port.
    QVERIFY(!changes.wait(kQuietMs));
    QVERIFY(!sim.clientOpen());

    DeviceEnd device;
    QVERIFY(device.open(sim.devicePath()));
    QVERIFY(changes.wait(kAnswerWaitMs));
    QCOMPARE(changes.last()[0].toBool(), true);
    QCOMPARE(sim.clientPid(), qint64(::getpid()));

    device.close();
    QVERIFY(changes.wait(kAnswerWaitMs));
    QCOMPARE(changes.last()[0].toBool(), false);
    QVERIFY(!sim.clientOpen());
}

QTEST_GUILESS_MAIN(TestSimController)
#include "tst_sim_controller.moc"
