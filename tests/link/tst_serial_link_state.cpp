// SPDX-License-Identifier: MIT
#include "ecomport.h"
#include "fake_serial_backend.h"
#include "serial_link.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

// The link's own state over a device the test plays by hand: what each system's backend leaves
// to the link, on any system.
class TestSerialLinkState : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void openHandsTheFixedLineToTheBackend();
    void lossIsReportedOnceFromTheEventLoop();
    void reopenAfterLoss_data();
    void reopenAfterLoss();
    void lossMetByAWriteIsTakenUpByTheDeviceBack();
    void writeUnderWayStallsTheNext();
    void arrivalsInsideACallMakeOneNotification();
    void arrivalFromTheLoopIsToldAtOnceOnlyOutsideTheLink_data();
    void arrivalFromTheLoopIsToldAtOnceOnlyOutsideTheLink();
    void mutedLineNotifiesNothingUntilTheDiscard();
    void closedLinkRefusesWithTheSystemsNumbers();
    void closeEndsTheLostStateWithoutTouchingTheDevice();

private:
    FakeSerialBackend* device = nullptr;
    SerialLink* link = nullptr;
};

void TestSerialLinkState::init()
{
    auto backend = std::make_unique<FakeSerialBackend>();
    device = backend.get();
    link = new SerialLink(std::move(backend));
    link->setPort(QStringLiteral("pad"));
    link->open();
}

void TestSerialLinkState::cleanup()
{
    delete link;
    link = nullptr;
    device = nullptr;
}

void TestSerialLinkState::openHandsTheFixedLineToTheBackend()
{
    QCOMPARE(device->openedPort, QStringLiteral("pad"));
    QCOMPARE(device->openedWith.baudRate, 57600);
    QCOMPARE(device->openedWith.queueSize, 1024);
    QCOMPARE(device->openedWith.writeMsPerByte, 100);
    QCOMPARE(device->openedWith.writeExtraMs, 1000);
    // Opening an open link asks nothing more of the device.
    link->open();
    QCOMPARE(device->opens, 1);
}

void TestSerialLinkState::lossIsReportedOnceFromTheEventLoop()
{
    QSignalSpy lostSpy(link, &SerialLink::deviceLost);
    device->goAway(5);
    // A backend meets a loss inside its own calls; the owner's handler runs only later.
    QCOMPARE(lostSpy.count(), 0);
    QVERIFY(link->lost());
    QVERIFY(!link->connected());
    QCOMPARE(device->drops, 1);
    QCOMPARE(device->closes, 0);

    // The same gone device, met again by the backend and by every poll since.
    device->goAway(5);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(link->write(QByteArray(1, '1')), qint64(0));
    QTRY_COMPARE(lostSpy.count(), 1);
    QTest::qWait(20);
    QCOMPARE(lostSpy.count(), 1);
    QCOMPARE(lostSpy.at(0).at(0).value<LineLoss>(), LineLoss{5});
    QCOMPARE(lostSpy.at(0).at(0).value<LineLoss>().message(),
             QStringLiteral("ReadFile function failed (win error code: 5)"));
    QCOMPARE(device->drops, 1);
    QVERIFY(device->written.isEmpty());
}

void TestSerialLinkState::reopenAfterLoss_data()
{
    QTest::addColumn<bool>("allowed");
    QTest::addColumn<int>("refusedWith");
    QTest::addColumn<bool>("opensAway");
    QTest::addColumn<bool>("heardFrom");
    QTest::addColumn<bool>("reopened");
    QTest::addColumn<int>("reports");

    // Reports after the device, taken up again, goes away a second time.
    QTest::newRow("the port may not be taken up") << false << 0 << false << false << false << 1;
    QTest::newRow("the port is back") << true << 0 << false << false << true << 2;
    QTest::newRow("the port refuses to open") << true << 2 << false << false << false << 1;
    QTest::newRow("opened with its device still away") << true << 0 << true << false << true << 1;
    QTest::newRow("opened away, then heard from") << true << 0 << true << true << true << 2;
}

void TestSerialLinkState::reopenAfterLoss()
{
    QFETCH(bool, allowed);
    QFETCH(int, refusedWith);
    QFETCH(bool, opensAway);
    QFETCH(bool, heardFrom);
    QFETCH(bool, reopened);
    QFETCH(int, reports);

    QSignalSpy lostSpy(link, &SerialLink::deviceLost);
    device->reopenAllowed = allowed;
    device->openRefusedWith = refusedWith;
    device->opensAway = opensAway;
    device->goAway(5);
    QTRY_COMPARE(lostSpy.count(), 1);

    qint64 written = -1;
    try {
        written = link->write(QByteArray(1, '1'));
    } catch (const EComPort& e) {
        QFAIL(e.what());
    }
    QCOMPARE(device->reopenAsked, 1);
    QCOMPARE(device->opens, allowed ? 2 : 1);
    QCOMPARE(written, qint64(reopened ? 1 : 0));
    QCOMPARE(device->written, reopened ? QByteArray(1, '1') : QByteArray());
    QCOMPARE(link->lost(), !reopened);
    QCOMPARE(link->connected(), reopened);
    if (!reopened)
        return;

    if (heardFrom) {
        device->arrive("x");
        QVERIFY(link->readStr(1) == "x");
    }
    device->goAway(109);
    QTest::qWait(20);
    QCOMPARE(lostSpy.count(), reports);
    QVERIFY(link->lost());
    if (reports == 2)
        QCOMPARE(lostSpy.at(1).at(0).value<LineLoss>().code, 109);
}

void TestSerialLinkState::lossMetByAWriteIsTakenUpByTheDeviceBack()
{
    // An unplugged adapter met first by a poll, its replugged one already in its place.
    QSignalSpy lostSpy(link, &SerialLink::deviceLost);
    device->reopenAllowed = true;
    device->goneOnWrite = 21;
    QCOMPARE(link->write("1"), qint64(1));
    QCOMPARE(device->written, QByteArray("1"));
    QCOMPARE(device->opens, 2);
    QVERIFY(!link->lost());
    QTRY_COMPARE(lostSpy.count(), 1);
    QCOMPARE(lostSpy.at(0).at(0).value<LineLoss>().code, 21);
}

void TestSerialLinkState::writeUnderWayStallsTheNext()
{
    QCOMPARE(link->write("1"), qint64(1));
    QVERIFY(!link->writeStalled());
    device->stalled = true;
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(link->write("1"), qint64(0));
        QVERIFY(link->writeStalled());
    }
    // Stalled is not gone: nothing is reported, nothing reopened.
    QCOMPARE(device->written, QByteArray("1"));
    QVERIFY(link->connected());
    QVERIFY(!link->lost());
    QCOMPARE(device->opens, 1);

    device->stalled = false;
    QCOMPARE(link->write("2"), qint64(1));
    QVERIFY(!link->writeStalled());
    QCOMPARE(device->written, QByteArray("12"));

    device->stalled = true;
    QCOMPARE(link->write("3"), qint64(0));
    link->close();
    QVERIFY(!link->writeStalled());
}

void TestSerialLinkState::arrivalsInsideACallMakeOneNotification()
{
    QSignalSpy rxSpy(link, &SerialLink::rxChar);
    device->arrive("ab");
    device->arrive("c");
    device->arrive("defgh");
    QCOMPARE(rxSpy.count(), 0);
    QTRY_COMPARE(rxSpy.count(), 1);
    QCOMPARE(rxSpy.at(0).at(0).toInt(), 8);
    QCOMPARE(link->readStr(8), QByteArray("abcdefgh"));
    QTest::qWait(20);
    QCOMPARE(rxSpy.count(), 1);

    // Read before the notification ran: nothing is waiting, nothing is told.
    device->arrive("12");
    QCOMPARE(link->readStr(8), QByteArray("12"));
    QTest::qWait(20);
    QCOMPARE(rxSpy.count(), 1);

    // Gone before it ran: the owner is not told of bytes on a closed line.
    device->arrive("34");
    device->goAway(5);
    QTest::qWait(20);
    QCOMPARE(rxSpy.count(), 1);
    QVERIFY(link->readStr(8).isEmpty());
}

void TestSerialLinkState::arrivalFromTheLoopIsToldAtOnceOnlyOutsideTheLink_data()
{
    QTest::addColumn<QString>("inside");
    QTest::addColumn<int>("toldAtOnce");
    // The counts of every notification, in order.
    QTest::addColumn<QList<int>>("told");

    QTest::newRow("nothing under way") << "" << 1 << QList<int>{2};
    QTest::newRow("inside a write") << "write" << 0 << QList<int>{2};
    QTest::newRow("inside a read") << "read" << 0 << QList<int>{2};
    QTest::newRow("inside a discard") << "discard" << 0 << QList<int>{2};
    // Closed before the loop came round: nothing to tell.
    QTest::newRow("inside a close") << "close" << 0 << QList<int>{};
    QTest::newRow("inside the handler") << "handler" << 1 << QList<int>{2, 6};
    QTest::newRow("more from the loop while one is pending")
        << "write, then more" << 0 << QList<int>{6};
}

void TestSerialLinkState::arrivalFromTheLoopIsToldAtOnceOnlyOutsideTheLink()
{
    QFETCH(QString, inside);
    QFETCH(int, toldAtOnce);
    QFETCH(QList<int>, told);

    QList<int> counts;
    int depth = 0;
    int nested = 0;
    connect(link, &SerialLink::rxChar, link, [&](int count) {
        counts << count;
        if (++depth > 1)
            ++nested;
        if (inside == QLatin1String("handler") && counts.size() == 1)
            device->arriveFromLoop("more");
        --depth;
    });

    int atOnce = -1;
    QTimer::singleShot(0, link, [&] {
        const auto arrive = [this] {
            device->arriveFromLoop("ab");
        };
        device->onCall = arrive;
        if (inside.startsWith(QLatin1String("write")))
            link->write("1");
        else if (inside == QLatin1String("read"))
            link->readStr(1);
        else if (inside == QLatin1String("discard"))
            link->discardWaiting();
        else if (inside == QLatin1String("close"))
            link->close();
        else {
            device->onCall = nullptr;
            arrive();
        }
        if (inside.endsWith(QLatin1String("more"))) {
            device->arriveFromLoop("cd");
            device->arriveFromLoop("ef");
        }
        atOnce = int(counts.size());
    });

    QTRY_COMPARE(atOnce, toldAtOnce);
    QTRY_COMPARE(counts, told);
    QTest::qWait(20);
    QCOMPARE(counts, told);
    QCOMPARE(nested, 0);
}

void TestSerialLinkState::mutedLineNotifiesNothingUntilTheDiscard()
{
    QSignalSpy rxSpy(link, &SerialLink::rxChar);
    link->muteUntilDiscard();
    QVERIFY(device->muted);
    device->arrive("flood");
    QTest::qWait(20);
    QCOMPARE(rxSpy.count(), 0);

    link->discardWaiting();
    QVERIFY(!device->muted);
    QVERIFY(device->waiting.isEmpty());
    QCOMPARE(device->discardLimit, qint64(16 * 1024));
    device->arrive("answer");
    QTRY_COMPARE(rxSpy.count(), 1);
    QCOMPARE(rxSpy.at(0).at(0).toInt(), 6);
}

void TestSerialLinkState::closedLinkRefusesWithTheSystemsNumbers()
{
    try {
        link->setPort(QStringLiteral("other"));
        QFAIL("the port changed while open");
    } catch (const EComPort& e) {
        QCOMPARE(e.code(), FakeSerialBackend::kBusyCode);
    }
    QCOMPARE(link->port(), QStringLiteral("pad"));

    link->close();
    try {
        link->write("1");
        QFAIL("a closed link wrote");
    } catch (const EComPort& e) {
        QCOMPARE(e.reason(), std::string(ComPortReason::Write));
        QCOMPARE(e.code(), FakeSerialBackend::kNotOpenCode);
    }
    QVERIFY(device->written.isEmpty());
    link->setPort(QStringLiteral("other"));
    QCOMPARE(link->port(), QStringLiteral("other"));
}

void TestSerialLinkState::closeEndsTheLostStateWithoutTouchingTheDevice()
{
    device->goAway(5);
    link->close();
    QVERIFY(!link->lost());
    QCOMPARE(device->closes, 0);
    // Once closed, a write is the caller's error again, not a poll of a lost device.
    device->reopenAllowed = true;
    QVERIFY_THROWS_EXCEPTION(EComPort, link->write("1"));
    QCOMPARE(device->reopenAsked, 0);
    link->open();
    QVERIFY(link->connected());
    link->close();
    QCOMPARE(device->closes, 1);
    link->close();
    QCOMPARE(device->closes, 1);
}

QTEST_GUILESS_MAIN(TestSerialLinkState)
#include "tst_serial_link_state.moc"
