// SPDX-License-Identifier: MIT
#include "adapter_discovery.h"
#include "adapter_frames.h"
#include "answer_text.h"

#include <QTest>

namespace
{
const QByteArray kHelloRequest = byteList({0x3f});
const QByteArray kPollAnswer = byteList({0x73, 0x5a, 0xff, 0xff, 0x80, 0x80, 0x80, 0x80});
const QByteArray kBootNoise("\x00\xf0\xa5?\xa5\x3f\x0a boot\r\n", 13);

// One thing the caller does at a time on its clock: ask for a request with the line free or
// busy, or pass bytes it received.
struct Event {
    enum Kind { Ask, AskBusy, Bytes } kind;
    qint64 atMs;
    QByteArray bytes;
};
using Events = QList<Event>;

Event ask(qint64 at)
{
    return {Event::Ask, at, {}};
}
Event askBusy(qint64 at)
{
    return {Event::AskBusy, at, {}};
}
Event bytes(qint64 at, const QByteArray& b)
{
    return {Event::Bytes, at, b};
}
// Bytes one at a time, 1 ms apart, as a slow converter hands them over.
Events trickle(qint64 at, const QByteArray& b)
{
    Events out;
    for (qsizetype i = 0; i < b.size(); ++i)
        out.append(bytes(at + i, b.mid(i, 1)));
    return out;
}
// A caller that polls every 16 ms and asks after each answer has come in.
Events pollingFrom(qint64 from, qint64 to)
{
    Events out;
    for (qint64 t = from; t < to; t += 16) {
        out.append(askBusy(t));
        out.append(bytes(t + 3, kPollAnswer));
        out.append(ask(t + 4));
    }
    return out;
}
} // namespace

Q_DECLARE_METATYPE(AdapterDiscovery::Result)
Q_DECLARE_METATYPE(Events)

class TestAdapterDiscovery : public QObject
{
    Q_OBJECT

private slots:
    void discovery_data()
    {
        QTest::addColumn<Events>("events");
        QTest::addColumn<qint64>("endMs");
        QTest::addColumn<QList<qint64>>("hellosAt");
        QTest::addColumn<AdapterDiscovery::Result>("result");

        QTest::newRow("answers the first hello at once")
            << Events{ask(0), ask(199), ask(200), bytes(205, helloFrame())} << qint64(3000)
            << QList<qint64>{200} << AdapterDiscovery::Result::Extended;
        QTest::newRow("answer byte by byte, behind poll answers")
            << Events{ask(200)} + trickle(201, kPollAnswer + helloFrame()) << qint64(3000)
            << QList<qint64>{200} << AdapterDiscovery::Result::Extended;
        QTest::newRow("silence twice: seed adapter")
            << Events{ask(200), ask(279), ask(281), ask(1999), ask(2000), ask(2079), ask(2080)}
            << qint64(2080) << QList<qint64>{200, 2000} << AdapterDiscovery::Result::SeedOnly;
        QTest::newRow("8-byte answers are not a signature")
            << Events{ask(200), bytes(203, kPollAnswer), ask(2000), bytes(2003, kPollAnswer)}
            << qint64(2100) << QList<qint64>{200, 2000} << AdapterDiscovery::Result::SeedOnly;
        QTest::newRow("another name is a seed adapter")
            << Events{ask(200),
                      bytes(210, frameBytes(AdapterCommand::Hello,
                                            "OTHERS" + signaturePayload().mid(6))),
                      ask(2000)}
            << qint64(2100) << QList<qint64>{200, 2000} << AdapterDiscovery::Result::SeedOnly;
        // A board in its boot loader misses the first hello and prints noise; the second finds it.
        QTest::newRow("reset board: noise, then the retry answered")
            << Events{bytes(50, kBootNoise), ask(200), bytes(400, kBootNoise), ask(1000),
                      ask(2000)} +
                   trickle(2001, helloFrame())
            << qint64(2100) << QList<qint64>{200, 2000} << AdapterDiscovery::Result::Extended;
        QTest::newRow("first answer late but before the retry")
            << Events{ask(200), bytes(600, helloFrame()), ask(2000)} << qint64(2100)
            << QList<qint64>{200} << AdapterDiscovery::Result::Extended;
        // The line is the caller's: a hello waits for a gap between polls, never takes a poll's
        // place.
        QTest::newRow("hello waits for the line")
            << Events{askBusy(200), askBusy(230), ask(231), bytes(240, helloFrame())} << qint64(300)
            << QList<qint64>{231} << AdapterDiscovery::Result::Extended;
        QTest::newRow("retry only between polls")
            << Events{ask(200)} + pollingFrom(301, 2300) << qint64(2300) << QList<qint64>{200, 2001}
            << AdapterDiscovery::Result::SeedOnly;
        QTest::newRow("undecided before the retry's limit")
            << Events{ask(200), ask(2000)} << qint64(2079) << QList<qint64>{200, 2000}
            << AdapterDiscovery::Result::Unknown;
    }
    void discovery()
    {
        QFETCH(Events, events);
        QFETCH(qint64, endMs);
        QFETCH(QList<qint64>, hellosAt);
        QFETCH(AdapterDiscovery::Result, result);

        AdapterDiscovery d;
        d.portOpened(0);
        QList<qint64> sent;
        for (const Event& e : events) {
            if (e.kind == Event::Bytes) {
                d.received(e.bytes, e.atMs);
                continue;
            }
            const QByteArray request = d.requestDue(e.atMs, e.kind == Event::Ask);
            if (!request.isEmpty()) {
                QCOMPARE(request, kHelloRequest);
                sent.append(e.atMs);
            }
        }
        d.advance(endMs);
        QCOMPARE(sent, hellosAt);
        QCOMPARE(d.hellosSent(), int(hellosAt.size()));
        QCOMPARE(d.result(), result);
        QCOMPARE(d.signature().has_value(), result == AdapterDiscovery::Result::Extended);
        if (result == AdapterDiscovery::Result::Extended)
            QCOMPARE(*d.signature(), (AdapterSignature{1, 0x3f, 0x0e, BusClock::Khz125}));
        // Once decided, nothing more is asked of the line for the rest of this open.
        if (result != AdapterDiscovery::Result::Unknown) {
            QVERIFY(d.requestDue(endMs + 5000, true).isEmpty());
            QCOMPARE(d.nextEventMs(), std::nullopt);
        }
    }

    // A reopen after a loss asks again from the start, whatever the last open found.
    void reopenStartsAgain()
    {
        AdapterDiscovery d;
        d.portOpened(0);
        d.requestDue(200, true);
        d.received(helloFrame(), 210);
        QCOMPARE(d.result(), AdapterDiscovery::Result::Extended);

        d.portClosed();
        d.portOpened(10000);
        QCOMPARE(d.result(), AdapterDiscovery::Result::Unknown);
        QCOMPARE(d.signature(), std::nullopt);
        QCOMPARE(d.nextEventMs(), std::optional<qint64>(10200));
        QVERIFY(d.requestDue(10199, true).isEmpty());
        QCOMPARE(d.requestDue(10200, true), kHelloRequest);
        QCOMPARE(d.nextEventMs(), std::optional<qint64>(10280));
        d.advance(10280);
        QCOMPARE(d.nextEventMs(), std::optional<qint64>(12000));
    }

    // Half a frame from before the loss must not combine with bytes after the reopen.
    void reopenDropsHeldBytes()
    {
        AdapterDiscovery d;
        d.portOpened(0);
        d.requestDue(200, true);
        const QByteArray hello = helloFrame();
        d.received(hello.left(8), 210);
        d.portClosed();
        d.portOpened(1000);
        d.received(hello.mid(8), 1010);
        QCOMPARE(d.result(), AdapterDiscovery::Result::Unknown);
    }

    void closedPortAsksNothing()
    {
        AdapterDiscovery d;
        QVERIFY(d.requestDue(5000, true).isEmpty());
        d.portOpened(0);
        d.portClosed();
        QVERIFY(d.requestDue(5000, true).isEmpty());
        QCOMPARE(d.nextEventMs(), std::nullopt);
    }
};

QTEST_APPLESS_MAIN(TestAdapterDiscovery)
#include "tst_adapter_discovery.moc"
