// SPDX-License-Identifier: MIT
#include "adapter_answers.h"
#include "adapter_consumer.h"
#include "adapter_frames.h"
#include "adapter_requests.h"
#include "adapter_session.h"
#include "answer_consumer.h"
#include "answer_text.h"
#include "controller_state.h"
#include "receive_state.h"
#include "scripted_channel.h"

#include <QTest>

#include <stdexcept>

namespace
{

const QByteArray kSeedAnswer = byteList({0x73, 0x5a, 0xff, 0xff, 0x80, 0x80, 0x80, 0x80});
const QByteArray kPressure = byteList(
    {0x79, 0x5a, 0xef, 0xff, 0x10, 0x20, 0x30, 0x40, 200, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255});

class SeedLog : public AnswerConsumer
{
public:
    QList<QByteArray> answers;
    int done = 0;
    void showAnswer(const ControllerState& s) override
    {
        answers.append(QByteArray(reinterpret_cast<const char*>(s.bytes.data()), kAnswerSize));
    }
    void answerDone() override { ++done; }
};

// What reached the pad window, one letter an event: F found, I pad info, P full poll,
// M motors, C counters, G gone.
class AdapterLog : public AdapterConsumer
{
public:
    QByteArray events;
    QList<FullPoll> polls;
    QList<PadInfo> infos;
    QList<MotorState> motors;
    QList<BusCounters> counters;
    void adapterFound(const AdapterSignature&) override { events += 'F'; }
    void showPadInfo(const PadInfo& i) override
    {
        events += 'I';
        infos.append(i);
    }
    void showFullPoll(const FullPoll& p) override
    {
        events += 'P';
        polls.append(p);
    }
    void showMotors(const MotorState& m) override
    {
        events += 'M';
        motors.append(m);
    }
    void showCounters(const BusCounters& c) override
    {
        events += 'C';
        counters.append(c);
    }
    void adapterGone() override { events += 'G'; }
    void motorsResent(const MotorState& m) override
    {
        events += 'R';
        resent.append(m);
    }
    QList<MotorState> resent;
    QList<AdapterExchange> done;
    void requestDone(const AdapterExchange& e) override { done.append(e); }
    // The exchanges of that id.
    QList<AdapterExchange> doneOf(quint32 id) const
    {
        QList<AdapterExchange> out;
        for (const AdapterExchange& e : done)
            if (e.id == id)
                out.append(e);
        return out;
    }
};

struct Run {
    int version = 1;
    ReceiveState seed;
    AdapterSession session{seed};
    ScriptedChannel line;
    SeedLog seedLog;
    AdapterLog log;

    // Opens at 0 and settles at 200, as the connect procedure does.
    void connect()
    {
        session.opened(0);
        session.settled(line, 200);
    }
    void arrive(const QByteArray& bytes, qint64 nowMs, int perChunk = 0)
    {
        const int step = perChunk > 0 ? perChunk : int(bytes.size());
        for (qsizetype i = 0; i < bytes.size(); i += step) {
            line.waiting.append(bytes.mid(i, step));
            session.receive(line, line.waiting.size(), seedLog, log, nowMs);
        }
    }
    QByteArray takeWritten()
    {
        const QByteArray w = line.written;
        line.written.clear();
        return w;
    }
    // Discovery answered at once, and the settings it sent answered too: the line is free for
    // the polls, and the log starts empty.
    void discoverExtended()
    {
        connect();
        arrive(helloFrame(version), 210);
        const QByteArray settings = takeWritten();
        QByteArray answers = settingsAnswers(PadMode::AnalogLocked, true);
        if (version >= 2)
            answers += frameBytes(AdapterCommand::Sync, QByteArray(1, char(tagOf(settings))));
        arrive(answers, 215);
        log.events.clear();
    }
    // A version-2 batch's tag: its last byte, behind the sync command.
    static std::uint8_t tagOf(const QByteArray& written)
    {
        return written.size() >= 2 ? std::uint8_t(written.at(written.size() - 1)) : 0;
    }
    static QByteArray infoFrame(AdapterCommand command, PadMode mode, bool pressure)
    {
        return frameBytes(
            command, byteList({pressure ? 0x79 : 0x73, 0x03, 0x01, int(mode), pressure ? 1 : 0}));
    }
    // What psxpad's adapter answers to discovery's settings: the pad info as it was, the motors
    // off, the mode as asked, the counters.
    static QByteArray settingsAnswers(PadMode mode, bool pressure)
    {
        return infoFrame(AdapterCommand::PadInfo, PadMode::AnalogLocked, false) +
               frameBytes(AdapterCommand::Motors, byteList({0, 0})) +
               infoFrame(AdapterCommand::Mode, mode, pressure) +
               frameBytes(AdapterCommand::Counters, countersPayload({}));
    }
};

const QByteArray kHello = QByteArray(1, '?');
const QByteArray kPoll = QByteArray(1, '1');
const QByteArray kFull = QByteArray(1, 'P');

} // namespace

class TestAdapterSession : public QObject
{
    Q_OBJECT
private slots:
    void seedAdapterKeepsThePollsAndShowsEveryAnswerOnce_data();
    void seedAdapterKeepsThePollsAndShowsEveryAnswerOnce();
    void helloFoundLateOrNever_data();
    void helloFoundLateOrNever();
    void discoverySendsTheSettingsAndFullPollsReplaceThePoll();
    void fullPollAnswersAreRoutedInAnyPieces_data();
    void fullPollAnswersAreRoutedInAnyPieces();
    void requestsGoOutBehindThePoll();
    void padInfoFollowsTheId();
    void countersAboutOnceASecond();
    void stopIsWrittenAtOnceAndConfirmed();
    void askedMotorsRunOnAfterTheAdapterStoppedThem_data();
    void askedMotorsRunOnAfterTheAdapterStoppedThem();
    void closedGoesBackToThePollUntilFoundAgain();
    void sentRequestsEndAnsweredOrMissing_data();
    void sentRequestsEndAnsweredOrMissing();
    void lostTagDropsWhatItCannotPlace();
    void leaveWithoutThePadInfoRestoresTheStartSettings();
    void failingHelloIsNeverReported();
};

// A seed adapter meets the hello at the settle and once more after 2 s; whatever it does with
// them, every poll is 0x31 at its tick and every answer is shown exactly once.
void TestAdapterSession::seedAdapterKeepsThePollsAndShowsEveryAnswerOnce_data()
{
    QTest::addColumn<QByteArray>("afterHello"); // what the adapter sends back for a hello
    QTest::addColumn<int>("perChunk");
    QTest::newRow("silent") << QByteArray() << 0;
    QTest::newRow("an answer for any byte") << kSeedAnswer << 0;
    QTest::newRow("noise") << byteList({0xa5, 0x3f, 0x0a, 0x00, 0xa5}) << 1;
    QTest::newRow("a frame with another name")
        << frameBytes(AdapterCommand::Hello, QByteArray("OTHERS") + byteList({1, 0x3f, 0, 1})) << 3;
}

void TestAdapterSession::seedAdapterKeepsThePollsAndShowsEveryAnswerOnce()
{
    QFETCH(QByteArray, afterHello);
    QFETCH(int, perChunk);
    Run r;
    r.connect();
    QCOMPARE(r.takeWritten(), kHello);
    r.arrive(afterHello, 220, perChunk);
    QByteArray polls;
    int answers = 0;
    for (qint64 t = 400; t <= 4000; t += 200) {
        r.session.poll(r.line, t);
        const QByteArray written = r.takeWritten();
        QCOMPARE(written, kPoll);
        polls += written;
        r.arrive(kSeedAnswer, t + 3, perChunk);
        ++answers;
        // The retry goes out right behind an answer, never in a poll's place.
        const QByteArray between = r.takeWritten();
        if (!between.isEmpty()) {
            QCOMPARE(between, kHello);
            QVERIFY2(t + 3 >= 2000, "the retry waits for 2 s after the open");
            r.arrive(afterHello, t + 10, perChunk);
        }
    }
    QCOMPARE(r.session.discovery().hellosSent(), 2);
    QCOMPARE(r.session.discovery().result(), AdapterDiscovery::Result::SeedOnly);
    QVERIFY(!r.session.extended());
    QCOMPARE(r.seedLog.answers.size(), answers);
    for (const QByteArray& a : std::as_const(r.seedLog.answers))
        QCOMPARE(a, kSeedAnswer);
    QCOMPARE(r.log.events, QByteArray());
}

// Each row: whether the first hello is answered, whether the retry is; the result.
void TestAdapterSession::helloFoundLateOrNever_data()
{
    QTest::addColumn<bool>("firstAnswered");
    QTest::addColumn<bool>("retryAnswered");
    QTest::addColumn<bool>("extended");
    QTest::newRow("at once") << true << false << true;
    QTest::newRow("behind boot noise, on the retry") << false << true << true;
    QTest::newRow("never") << false << false << false;
}

void TestAdapterSession::helloFoundLateOrNever()
{
    QFETCH(bool, firstAnswered);
    QFETCH(bool, retryAnswered);
    QFETCH(bool, extended);
    Run r;
    r.connect();
    r.takeWritten();
    // A board in its boot loader prints its noise instead.
    r.arrive(firstAnswered ? helloFrame() : byteList({0x00, 0xf0, 'b', 'o', 'o', 't'}), 230, 2);
    for (qint64 t = 400; t <= 3000; t += 200) {
        r.session.poll(r.line, t);
        const QByteArray poll = r.takeWritten().left(1);
        r.arrive(poll == kFull ? fullPollFrame(0, kPressure) : kSeedAnswer, t + 3);
        if (r.takeWritten().startsWith('?') && retryAnswered)
            r.arrive(helloFrame(), t + 20, 1);
    }
    QCOMPARE(r.session.extended(), extended);
    QCOMPARE(r.log.events.count('F'), extended ? 1 : 0);
    QCOMPARE(r.session.discovery().hellosSent(), firstAnswered ? 1 : 2);
}

void TestAdapterSession::discoverySendsTheSettingsAndFullPollsReplaceThePoll()
{
    Run r;
    r.connect();
    r.takeWritten();
    r.arrive(helloFrame(), 230);
    QVERIFY(r.session.extended());
    QCOMPARE(r.log.events, QByteArray("F"));
    // The pad info first, to know what to put back at the end; the motors off, then the
    // window's settings: analog, locked, pressure on; then the bus.
    QCOMPARE(r.takeWritten(), adapterRequest(AdapterCommand::PadInfo) + motorsRequest({}) +
                                  modeRequest(PadMode::AnalogLocked, true) +
                                  adapterRequest(AdapterCommand::Counters));
    r.arrive(Run::settingsAnswers(PadMode::AnalogLocked, true), 240);
    QCOMPARE(r.session.found().mode, PadMode::AnalogLocked);
    QVERIFY(!r.session.found().pressure);
    for (int i = 0; i < 5; ++i) {
        const qint64 t = 400 + 200 * i;
        r.session.poll(r.line, t);
        const QByteArray written = r.takeWritten();
        QVERIFY(written.startsWith(kFull));
        QCOMPARE(r.seed.status, kPollingTag);
        // The first answer's new ID has the pad info asked for behind the next poll.
        r.arrive(fullPollFrame(0, kPressure) +
                     (written.contains('I')
                          ? Run::infoFrame(AdapterCommand::PadInfo, PadMode::AnalogLocked, true)
                          : QByteArray()),
                 t + 3);
    }
    QCOMPARE(r.seedLog.answers.size(), 5);
    QCOMPARE(r.seedLog.done, 5);
    QCOMPARE(r.seedLog.answers.last(), kPressure.left(8));
    QCOMPARE(r.log.polls.size(), 5);
    QCOMPARE(r.log.polls.last().pressures.value()[0], 200);
    QCOMPARE(r.log.polls.last().pressures.value()[11], 255);
}

void TestAdapterSession::fullPollAnswersAreRoutedInAnyPieces_data()
{
    QTest::addColumn<int>("perChunk");
    QTest::addColumn<QByteArray>("noise");
    QTest::newRow("whole") << 0 << QByteArray();
    QTest::newRow("byte by byte") << 1 << QByteArray();
    QTest::newRow("in threes, behind noise") << 3 << byteList({0xa5, 0x50, 0x30, 0x01, 0xa5});
    QTest::newRow("behind a poll's stray answer") << 5 << kSeedAnswer;
}

void TestAdapterSession::fullPollAnswersAreRoutedInAnyPieces()
{
    QFETCH(int, perChunk);
    QFETCH(QByteArray, noise);
    Run r;
    r.discoverExtended();
    r.session.requestMotors({true, 90});
    r.session.send(adapterRequest(AdapterCommand::Counters));
    r.session.requestMode(PadMode::AnalogLocked, true);
    r.session.poll(r.line, 400);
    BusCounters counts;
    counts.exchanges = 70000;
    counts.noAck = 3;
    const QByteArray stream = noise + fullPollFrame(0, kPressure) +
                              frameBytes(AdapterCommand::Motors, byteList({1, 90})) + noise +
                              frameBytes(AdapterCommand::Counters, countersPayload(counts)) +
                              frameBytes(AdapterCommand::Mode, byteList({0x79, 0x03, 0x01, 2, 1}));
    r.arrive(stream, 410, perChunk);
    QCOMPARE(r.log.events, QByteArray("PMCI"));
    QCOMPARE(r.seedLog.answers, QList<QByteArray>{kPressure.left(8)});
    QCOMPARE(r.log.motors.last(), (MotorState{true, 90}));
    QCOMPARE(r.log.counters.last(), counts);
    QCOMPARE(r.log.infos.last().kind(), PadKind::DualShock2);
}

void TestAdapterSession::requestsGoOutBehindThePoll()
{
    Run r;
    r.discoverExtended();
    r.session.requestMotors({false, 10});
    r.session.requestMotors({false, 80});
    r.session.requestMotors({true, 160});
    r.session.requestMode(PadMode::Digital, false);
    r.session.requestCountersReset();
    QCOMPARE(r.takeWritten(), QByteArray());
    r.session.poll(r.line, 400);
    // A dragged slider's latest value only, and the poll always first.
    QCOMPARE(r.takeWritten(), kFull + motorsRequest({true, 160}) +
                                  modeRequest(PadMode::Digital, false) +
                                  adapterRequest(AdapterCommand::CountersReset));
    BusCounters before;
    before.exchanges = 12;
    r.arrive(fullPollFrame(0, kPressure) + frameBytes(AdapterCommand::Motors, byteList({1, 160})) +
                 Run::infoFrame(AdapterCommand::Mode, PadMode::Digital, false) +
                 frameBytes(AdapterCommand::CountersReset, countersPayload(before)),
             410);
    QCOMPARE(r.log.counters.last(), BusCounters{});
    r.session.poll(r.line, 600);
    // The first answer's ID was new.
    QCOMPARE(r.takeWritten(), kFull + adapterRequest(AdapterCommand::PadInfo));
    // Kept for the next discovery.
    QCOMPARE(r.session.mode(), PadMode::Digital);
    QVERIFY(!r.session.pressure());
}

void TestAdapterSession::padInfoFollowsTheId()
{
    Run r;
    r.discoverExtended();
    const QList<QByteArray> pads = {kPressure,
                                    kPressure,
                                    byteList({0xff, 0xff}),
                                    byteList({0xff, 0xff}),
                                    byteList({0x41, 0x5a, 0xff, 0xff}),
                                    kPressure};
    const QList<bool> asked = {true, false, true, false, true, true};
    for (int i = 0; i < pads.size(); ++i) {
        const qint64 t = 400 + 100 * i;
        r.session.poll(r.line, t);
        r.takeWritten();
        r.arrive(fullPollFrame(pads[i].at(0) == char(0xff) ? kBusNoPad : 0, pads[i]), t + 3);
        r.session.poll(r.line, t + 50);
        const QByteArray next = r.takeWritten();
        QCOMPARE(next.contains('I'), asked[i]);
        r.arrive(fullPollFrame(pads[i].at(0) == char(0xff) ? kBusNoPad : 0, pads[i]) +
                     (asked[i]
                          ? Run::infoFrame(AdapterCommand::PadInfo, PadMode::AnalogLocked, true)
                          : QByteArray()),
                 t + 53);
        if (i == 2)
            QCOMPARE(r.seedLog.answers.last(), QByteArray(8, char(0xff)));
    }
}

void TestAdapterSession::countersAboutOnceASecond()
{
    Run r;
    r.discoverExtended(); // asked at 210
    int asked = 0;
    for (qint64 t = 300; t <= 5200; t += 100) {
        r.session.poll(r.line, t);
        asked += int(r.takeWritten().count('K'));
    }
    // At 1300, 2300, 3300 and 4300: a second after the one before, at the next poll.
    QCOMPARE(asked, 4);
}

void TestAdapterSession::stopIsWrittenAtOnceAndConfirmed()
{
    Run seedOnly;
    seedOnly.connect();
    seedOnly.takeWritten();
    QVERIFY(!seedOnly.session.stopMotors(seedOnly.line, 0));
    QCOMPARE(seedOnly.takeWritten(), QByteArray());

    Run r;
    r.discoverExtended();
    r.session.requestMotors({true, 200});
    r.session.poll(r.line, 290);
    r.takeWritten();
    r.session.requestMotors({true, 250});
    // Written at once, although the poll's batch is still under way.
    QVERIFY(r.session.stopMotors(r.line, 295));
    QCOMPARE(r.takeWritten(), motorsRequest({}));
    QVERIFY(!r.session.motorsStopConfirmed());
    r.arrive(fullPollFrame(0, kPressure) + frameBytes(AdapterCommand::Motors, byteList({1, 200})),
             300);
    QVERIFY2(!r.session.motorsStopConfirmed(), "the poll's motors answer is no stop");
    r.arrive(frameBytes(AdapterCommand::Motors, byteList({0, 0})), 310);
    QVERIFY(r.session.motorsStopConfirmed());
    // The slider's value that was waiting does not start the motor again.
    r.session.poll(r.line, 400);
    QCOMPARE(r.takeWritten(), kFull + adapterRequest(AdapterCommand::PadInfo));
}

void TestAdapterSession::askedMotorsRunOnAfterTheAdapterStoppedThem_data()
{
    QTest::addColumn<QList<QByteArray>>("pads"); // the full polls' pad bytes, one a poll
    QTest::addColumn<int>("gapMs");              // before the poll after them
    QTest::addColumn<bool>("resent");
    const QByteArray noPad = byteList({0xff, 0xff});
    QTest::newRow("pad pulled out and back")
        << QList<QByteArray>{kPressure, noPad, kPressure} << 100 << true;
    QTest::newRow("pad stays, polls on time")
        << QList<QByteArray>{kPressure, kPressure, kPressure} << 100 << false;
    QTest::newRow("a gap the watchdog ran out in")
        << QList<QByteArray>{kPressure, kPressure, kPressure} << 1100 << true;
    QTest::newRow("pad gone for good")
        << QList<QByteArray>{kPressure, noPad, noPad} << 100 << false;
}

void TestAdapterSession::askedMotorsRunOnAfterTheAdapterStoppedThem()
{
    QFETCH(QList<QByteArray>, pads);
    QFETCH(int, gapMs);
    QFETCH(bool, resent);
    Run r;
    r.discoverExtended();
    r.session.requestMotors({true, 100});
    qint64 t = 300;
    for (qsizetype i = 0; i < pads.size(); ++i) {
        t += 100;
        r.session.poll(r.line, t, r.log);
        const QByteArray written = r.takeWritten();
        QCOMPARE(written.contains(motorsRequest({true, 100})), i == 0);
        const bool noPad = pads[i].at(0) == char(0xff);
        QByteArray answers = fullPollFrame(noPad ? kBusNoPad : 0, pads[i]);
        if (written.contains('R'))
            answers += frameBytes(AdapterCommand::Motors, byteList({1, 100}));
        if (written.contains('I'))
            answers += Run::infoFrame(AdapterCommand::PadInfo, PadMode::AnalogLocked, true);
        r.arrive(answers, t + 5);
    }
    r.session.poll(r.line, t + gapMs, r.log);
    QCOMPARE(r.takeWritten().contains(motorsRequest({true, 100})), resent);
    QCOMPARE(r.log.resent.size(), resent ? 1 : 0);
    if (resent)
        QCOMPARE(r.log.resent.first(), (MotorState{true, 100}));
}

void TestAdapterSession::closedGoesBackToThePollUntilFoundAgain()
{
    Run r;
    r.discoverExtended();
    r.session.requestMode(PadMode::Analog, true);
    r.session.closed();
    QVERIFY(!r.session.extended());
    r.session.poll(r.line, 5000);
    QCOMPARE(r.takeWritten(), kPoll);
    r.session.opened(5000);
    r.session.poll(r.line, 5100);
    r.arrive(kSeedAnswer, 5103);
    QCOMPARE(r.takeWritten(), kPoll + QByteArray());
    r.session.poll(r.line, 5200);
    r.takeWritten();
    r.arrive(kSeedAnswer, 5203);
    QCOMPARE(r.takeWritten(), kHello);
    r.arrive(helloFrame(), 5210);
    QCOMPARE(r.takeWritten(), adapterRequest(AdapterCommand::PadInfo) + motorsRequest({}) +
                                  modeRequest(PadMode::Analog, true) +
                                  adapterRequest(AdapterCommand::Counters));
    QCOMPARE(r.log.events.count('F'), 1);
}

// An answer that comes in time ends its request with its frame; one that does not, as missing
// at the limit, and its late frame is not taken for the next request of the same command.
void TestAdapterSession::sentRequestsEndAnsweredOrMissing_data()
{
    QTest::addColumn<int>("version");
    QTest::newRow("version 2") << 2;
    QTest::newRow("version 1") << 1;
}

void TestAdapterSession::sentRequestsEndAnsweredOrMissing()
{
    QFETCH(int, version);
    Run r;
    r.version = version;
    r.discoverExtended();
    const QByteArray clock = busClockRequest(BusClock::Khz250);
    const quint32 first = r.session.sendNow(r.line, clock, 300);
    QVERIFY(first != 0);
    const QByteArray written = r.takeWritten();
    QVERIFY(written.startsWith(clock));
    QCOMPARE(written.endsWith(syncRequest(Run::tagOf(written))), version == 2);
    r.session.advance(379, r.log);
    QVERIFY(r.log.doneOf(first).isEmpty());
    r.session.advance(380, r.log);
    QCOMPARE(r.log.doneOf(first).size(), 1);
    QVERIFY(r.log.doneOf(first).first().missing());

    const quint32 second = r.session.sendNow(r.line, clock, 400);
    const QByteArray secondWritten = r.takeWritten();
    // Version 1: a hello first, whose answer marks the end of the late ones.
    QCOMPARE(secondWritten.startsWith('?'), version == 1);
    const QByteArray late = frameBytes(AdapterCommand::BusClock, byteList({2, 0x0e}));
    QByteArray stream = late;
    if (version == 2)
        stream += frameBytes(AdapterCommand::Sync, QByteArray(1, char(Run::tagOf(written))));
    else
        stream += helloFrame(1);
    stream += frameBytes(AdapterCommand::BusClock, byteList({3, 0x0e}));
    if (version == 2)
        stream += frameBytes(AdapterCommand::Sync, QByteArray(1, char(Run::tagOf(secondWritten))));
    r.arrive(stream, 410, 2);
    QCOMPARE(r.log.doneOf(first).size(), 1);
    const QList<AdapterExchange> ends = r.log.doneOf(second);
    QCOMPARE(ends.size(), 1);
    QVERIFY(!ends.first().missing());
    QCOMPARE(decodeBusClock(*ends.first().frame)->clock, BusClock::Khz500);
}

// Version 2: a tag lost to noise leaves the frames before the next one unplaceable.
void TestAdapterSession::lostTagDropsWhatItCannotPlace()
{
    Run r;
    r.version = 2;
    r.discoverExtended();
    r.session.poll(r.line, 300, r.log);
    const quint32 a = r.session.latestPollId();
    const std::uint8_t tagA = Run::tagOf(r.takeWritten());
    r.session.poll(r.line, 310, r.log);
    const quint32 b = r.session.latestPollId();
    const std::uint8_t tagB = Run::tagOf(r.takeWritten());
    QVERIFY(tagA != tagB);
    const QByteArray pad = byteList({0x73, 0x5a, 0xff, 0xff, 0x80, 0x80, 0x11, 0x80});
    QByteArray padB = pad;
    padB[6] = 0x22;
    r.arrive(fullPollFrame(0, pad) + fullPollFrame(0, padB) +
                 frameBytes(AdapterCommand::Sync, QByteArray(1, char(tagB))),
             315);
    QVERIFY(r.log.polls.isEmpty());
    QCOMPARE(r.log.doneOf(a).size(), 1);
    QVERIFY(r.log.doneOf(a).first().missing());
    QCOMPARE(r.log.doneOf(b).size(), 1);
    QVERIFY(r.log.doneOf(b).first().missing());
    // The next batch is in step again.
    r.session.poll(r.line, 320, r.log);
    const std::uint8_t tagC = Run::tagOf(r.takeWritten());
    r.arrive(fullPollFrame(0, padB) + frameBytes(AdapterCommand::Sync, QByteArray(1, char(tagC))),
             325);
    QCOMPARE(r.log.polls.size(), 1);
    QCOMPARE(r.log.doneOf(r.session.latestPollId()).size(), 1);
    QVERIFY(!r.log.doneOf(r.session.latestPollId()).first().missing());
}

void TestAdapterSession::leaveWithoutThePadInfoRestoresTheStartSettings()
{
    Run r;
    r.connect();
    r.takeWritten();
    r.arrive(helloFrame(), 210);
    r.takeWritten();
    // The pad info is lost; the rest is answered.
    r.arrive(frameBytes(AdapterCommand::Motors, byteList({0, 0})) +
                 Run::infoFrame(AdapterCommand::Mode, PadMode::AnalogLocked, true) +
                 frameBytes(AdapterCommand::Counters, countersPayload({})),
             220);
    QVERIFY(!r.session.found().mode);
    QVERIFY(r.session.leave(r.line, 225));
    QCOMPARE(r.takeWritten(), motorsRequest({}) + modeRequest(PadMode::AnalogLocked, false) +
                                  busClockRequest(BusClock::Khz125));
    // An adapter that answers with something else has not been left as found.
    r.arrive(frameBytes(AdapterCommand::Motors, byteList({0, 0})) +
                 Run::infoFrame(AdapterCommand::Mode, PadMode::AnalogLocked, true),
             230);
    QVERIFY(!r.session.leftConfirmed());
    r.arrive(frameBytes(AdapterCommand::BusClock, byteList({1, 0x0e})), 235);
    QVERIFY(!r.session.leftConfirmed());
}

// A line whose writes fail: the hello's failure is discovery's own, the poll's is reported.
void TestAdapterSession::failingHelloIsNeverReported()
{
    struct FailingLine : ScriptedChannel {
        qint64 write(const QByteArray&) override { throw std::runtime_error("write failed"); }
    };
    ReceiveState seed;
    AdapterSession session(seed);
    FailingLine line;
    SeedLog seedLog;
    AdapterLog log;
    session.opened(0);
    session.settled(line, 200);
    QCOMPARE(session.discovery().hellosSent(), 1);
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, session.poll(line, 400));
    QCOMPARE(seed.status, kPollingTag);
    // The retry, due behind an answer, fails quietly too.
    line.waiting = kSeedAnswer;
    session.receive(line, 8, seedLog, log, 2100);
    QCOMPARE(session.discovery().hellosSent(), 2);
    QCOMPARE(seedLog.answers, QList<QByteArray>{kSeedAnswer});
}

QTEST_APPLESS_MAIN(TestAdapterSession)
#include "tst_adapter_session.moc"
