// SPDX-License-Identifier: MIT
#include "adapter_answers.h"
#include "adapter_consumer.h"
#include "adapter_session.h"
#include "answer_consumer.h"
#include "controller_state.h"
#include "receive_state.h"
#include "timed_adapter_channel.h"

#include <QHash>
#include <QTest>

#include <optional>

namespace
{

class NoSeedView : public AnswerConsumer
{
public:
    void showAnswer(const ControllerState&) override {}
    void answerDone() override {}
};

// Every request's end, by id, and which poll each full poll id was.
class Ledger : public AdapterConsumer
{
public:
    QHash<quint32, int> pollIndex; // id -> how many full polls went out before it
    QHash<quint32, int> ends;      // id -> requestDone calls
    int answered = 0;
    int missing = 0;
    int shifted = 0;
    qint64 shortestAnswerNs = -1;
    qint64 longestAnswerNs = 0;
    std::optional<AdapterSignature> found;

    void adapterFound(const AdapterSignature& s) override { found = s; }
    void showPadInfo(const PadInfo&) override {}
    void showFullPoll(const FullPoll&) override {}
    void showMotors(const MotorState&) override {}
    void showCounters(const BusCounters&) override {}
    void adapterGone() override {}
    void requestDone(const AdapterExchange& e) override
    {
        ++ends[e.id];
        if (e.command != std::uint8_t(AdapterCommand::FullPoll))
            return;
        if (e.missing()) {
            ++missing;
            return;
        }
        ++answered;
        const auto poll = decodeFullPoll(*e.frame);
        QVERIFY(poll);
        // The adapter numbers its answers in LX; the host's polls are numbered as written.
        if (std::uint8_t(poll->padBytes.at(6)) != std::uint8_t(pollIndex.value(e.id, -1)))
            ++shifted;
        const qint64 t = e.answerTimeNs();
        if (shortestAnswerNs < 0 || t < shortestAnswerNs)
            shortestAnswerNs = t;
        longestAnswerNs = std::max(longestAnswerNs, t);
    }
};

struct Drive {
    ReceiveState seed;
    AdapterSession session{seed};
    TimedAdapterChannel line;
    NoSeedView seedView;
    Ledger ledger;
    int pollsWritten = 0;
    int busyTicks = 0;
    QList<quint32> pollIds;

    Drive()
    {
        session.setNsClock([this] { return line.nowMs * 1000000; });
    }

    // The window's connect procedure, then the poll timer every intervalMs until endMs; the line
    // is read in pieces of up to three bytes, as a USB converter hands them over.
    void run(int intervalMs, qint64 endMs)
    {
        session.opened(0);
        for (qint64 t = 0; t <= endMs; ++t) {
            line.nowMs = t;
            if (t == 200)
                session.settled(line, t);
            if (t > 200 && t % intervalMs == 0) {
                const auto outcome = session.poll(line, t, ledger);
                if (outcome == AdapterSession::PollOutcome::Written) {
                    ledger.pollIndex.insert(session.latestPollId(), pollsWritten++);
                    pollIds.append(session.latestPollId());
                } else if (outcome == AdapterSession::PollOutcome::Busy) {
                    ++busyTicks;
                }
            }
            while (line.available() > 0)
                session.receive(line, std::min<qint64>(3, line.available()), seedView, ledger, t);
            session.advance(t, ledger);
        }
    }
};

} // namespace

class TestAdapterMatching : public QObject
{
    Q_OBJECT
private slots:
    void everyAnswerIsItsOwnPolls_data();
    void everyAnswerIsItsOwnPolls();
    void answerTimeRunsFromTheWriteToTheLastByte_data();
    void answerTimeRunsFromTheWriteToTheLastByte();
    void leaveRestoresWhatDiscoveryFound_data();
    void leaveRestoresWhatDiscoveryFound();
};

void TestAdapterMatching::everyAnswerIsItsOwnPolls_data()
{
    using Stalls = QList<TimedAdapterChannel::Stall>;
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("intervalMs");
    QTest::addColumn<Stalls>("stalls");
    QTest::addColumn<bool>("missesExpected");

    for (int version : {2, 1}) {
        for (int interval : {200, 10}) {
            const QByteArray v = "v" + QByteArray::number(version) + ", every " +
                                 QByteArray::number(interval) + " ms, ";
            QTest::newRow(v + "no stall") << version << interval << Stalls{} << false;
            QTest::newRow(v + "one stall of 150 ms at 3 s")
                << version << interval << Stalls{{3000, 150}} << true;
            QTest::newRow(v + "two stalls in a row")
                << version << interval << Stalls{{3000, 150}, {3160, 150}} << true;
            QTest::newRow(v + "a stall during discovery")
                << version << interval << Stalls{{190, 150}} << false;
            QTest::newRow(v + "a stall between a frame's bytes")
                << version << interval << Stalls{{3001, 120}} << true;
        }
    }
}

void TestAdapterMatching::everyAnswerIsItsOwnPolls()
{
    using Stalls = QList<TimedAdapterChannel::Stall>;
    QFETCH(int, version);
    QFETCH(int, intervalMs);
    QFETCH(Stalls, stalls);
    QFETCH(bool, missesExpected);

    Drive d;
    d.line.version = version;
    d.line.stalls = stalls;
    d.run(intervalMs, 6000);

    QVERIFY(d.ledger.found);
    QCOMPARE(d.ledger.found->version, version);
    QCOMPARE(d.ledger.shifted, 0);
    QVERIFY2(d.ledger.answered > 0, "no poll was answered at all");
    if (missesExpected)
        QVERIFY2(d.ledger.missing > 0, "a stall past the time limit must cost an answer");
    else
        QCOMPARE(d.ledger.missing, 0);
    // Each poll ends once, as answered or as missing; only the latest may still be under way.
    for (qsizetype i = 0; i + 1 < d.pollIds.size(); ++i)
        QCOMPARE(d.ledger.ends.value(d.pollIds.at(i)), 1);
    // Polling goes on after the stall: the last second is answered in full.
    const int lastSecond = 1000 / intervalMs;
    int answeredAtEnd = 0;
    for (qsizetype i = d.pollIds.size() - lastSecond; i + 1 < d.pollIds.size(); ++i)
        answeredAtEnd += d.ledger.ends.contains(d.pollIds.at(i)) ? 1 : 0;
    QCOMPARE(answeredAtEnd, lastSecond - 1);
    QVERIFY2(d.ledger.missing + d.ledger.answered >= d.pollIds.size() - 1,
             "every poll but the last is answered or missing");
}

void TestAdapterMatching::answerTimeRunsFromTheWriteToTheLastByte_data()
{
    QTest::addColumn<int>("version");
    QTest::newRow("version 2") << 2;
    QTest::newRow("version 1") << 1;
}

void TestAdapterMatching::answerTimeRunsFromTheWriteToTheLastByte()
{
    QFETCH(int, version);
    Drive d;
    d.line.version = version;
    d.run(200, 3000);
    // A full poll's frame of an analog pad is 13 bytes: never less than their time on the line,
    // however the bytes are read; and the clock's unit is nanoseconds.
    const qint64 frameNs = qint64(13 * TimedAdapterChannel::kByteMs * 1e6);
    QVERIFY2(d.ledger.shortestAnswerNs >= frameNs,
             qPrintable(QString::number(d.ledger.shortestAnswerNs)));
    QVERIFY(d.ledger.longestAnswerNs <= qint64(kAnswerTimeLimitMs) * 1000000);
}

// quietMs: how long after its last poll the run ends. The window stops polling and shows its
// information box first, so leaving comes well after the last poll: the answers' time limits
// must run from leaving, or each answer is taken for missing when it comes.
void TestAdapterMatching::leaveRestoresWhatDiscoveryFound_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("quietMs");
    QTest::newRow("version 2, in the middle of a poll") << 2 << 0;
    QTest::newRow("version 1, in the middle of a poll") << 1 << 0;
    QTest::newRow("version 2, 400 ms after the last poll") << 2 << 400;
    QTest::newRow("version 1, 400 ms after the last poll") << 1 << 400;
}

void TestAdapterMatching::leaveRestoresWhatDiscoveryFound()
{
    QFETCH(int, version);
    QFETCH(int, quietMs);
    Drive d;
    d.line.version = version;
    d.line.mode = PadMode::Analog;
    d.line.pressure = false;
    d.line.clock = BusClock::Khz250;
    d.session.requestMode(PadMode::AnalogLocked, true);
    d.run(100, 1000);
    QCOMPARE(d.session.found().clock, BusClock::Khz250);
    QCOMPARE(d.session.found().mode, PadMode::Analog);
    // What the run changed.
    QCOMPARE(d.line.mode, PadMode::AnalogLocked);
    QVERIFY(d.line.pressure);
    d.session.requestBusClock(BusClock::Khz500);
    d.session.requestMotors({true, 200});
    for (qint64 t = 1001; t < 1100; ++t) {
        d.line.nowMs = t;
        if (t == 1050)
            QCOMPARE(d.session.poll(d.line, t, d.ledger), AdapterSession::PollOutcome::Written);
        while (d.line.available() > 0)
            d.session.receive(d.line, 1, d.seedView, d.ledger, t);
    }
    QCOMPARE(d.line.clock, BusClock::Khz500);
    QCOMPARE(d.line.motors, (MotorState{true, 200}));

    // The run's last poll; the run ends while its answer is still on the line, or later.
    d.session.poll(d.line, 1100, d.ledger);
    const qint64 leaveMs = 1100 + quietMs;
    for (qint64 t = 1100; t < leaveMs; ++t) {
        d.line.nowMs = t;
        while (d.line.available() > 0)
            d.session.receive(d.line, 2, d.seedView, d.ledger, t);
    }
    d.line.nowMs = leaveMs;
    QVERIFY(d.session.leave(d.line, leaveMs));
    QVERIFY(!d.session.leftConfirmed());
    for (qint64 t = leaveMs; t < leaveMs + 200 && !d.session.leftConfirmed(); ++t) {
        d.line.nowMs = t;
        while (d.line.available() > 0)
            d.session.receive(d.line, 2, d.seedView, d.ledger, t);
    }
    QVERIFY(d.session.leftConfirmed());
    QCOMPARE(d.line.mode, PadMode::Analog);
    QVERIFY(!d.line.pressure);
    QCOMPARE(d.line.clock, BusClock::Khz250);
    QCOMPARE(d.line.motors, MotorState{});
}

QTEST_APPLESS_MAIN(TestAdapterMatching)
#include "tst_adapter_matching.moc"
