// SPDX-License-Identifier: MIT
#include "answer_consumer.h"
#include "answer_text.h"
#include "byte_channel.h"
#include "controller_state.h"
#include "receive_state.h"
#include "scripted_channel.h"

#include <QTest>
#include <stdexcept>
#include <vector>

namespace
{

const QByteArray kAnswerA = byteList({115, 90, 255, 255, 128, 128, 128, 128});
const QByteArray kAnswerB = byteList({115, 90, 0xFE, 0x7F, 0, 9, 10, 255});

// Remembers every call, so order (show before done) and content can both be checked.
class RecordingConsumer : public AnswerConsumer
{
public:
    struct Call {
        bool done;
        QByteArray answer;
    };
    std::vector<Call> calls;
    const ReceiveState* watched = nullptr;
    QByteArray accumulatorAtShow;

    void showAnswer(const ControllerState& state) override
    {
        QByteArray raw;
        for (auto b : state.bytes)
            raw.append(static_cast<char>(b));
        calls.push_back({false, raw});
        if (watched)
            accumulatorAtShow = watched->s1;
    }
    void answerDone() override { calls.push_back({true, {}}); }

    QList<QByteArray> answers() const
    {
        QList<QByteArray> out;
        for (const auto& c : calls)
            if (!c.done)
                out.append(c.answer);
        return out;
    }
};

// One step of a stream: a poll, the end of polling, or a chunk arriving in one notification.
struct Step {
    enum Kind { Poll, End, Bytes } kind;
    QByteArray bytes;
};
using Steps = QList<Step>;

Step poll()
{
    return {Step::Poll, {}};
}
Step end()
{
    return {Step::End, {}};
}
Step bytes(const QByteArray& chunk)
{
    return {Step::Bytes, chunk};
}
// The way a small microcontroller behind a USB converter delivers: one byte per notification.
Steps singly(const QByteArray& chunk)
{
    Steps out;
    for (char c : chunk)
        out.append(bytes(QByteArray(1, c)));
    return out;
}

} // namespace

Q_DECLARE_METATYPE(Step)

class TestReceiveState : public QObject
{
    Q_OBJECT
private slots:
    void decodeFields_data();
    void decodeFields();
    void eachButtonBit_data();
    void eachButtonBit();
    void answerText_data();
    void answerText();
    void streams_data();
    void streams();
    void showComesBeforeDoneAndSeesTheAnswer();
    void pollStartsANewAnswer();
    void failedWriteStillStartsTheAnswer();
    void receiveReadsTheWaitingCount();
    void lineIsMutedFromTheAnswerToTheNextPoll();
    void endKeepsTheAccumulator();
};

void TestReceiveState::decodeFields_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::newRow("analogue at rest") << kAnswerA;
    QTest::newRow("all zero") << QByteArray(8, '\0');
    QTest::newRow("mixed") << kAnswerB;
    QTest::newRow("all 255") << QByteArray(8, '\xFF');
}

void TestReceiveState::decodeFields()
{
    QFETCH(QByteArray, answer);
    const ControllerState s = decodeAnswer(answer);
    auto byte = [&](int i) {
        return static_cast<std::uint8_t>(answer[i]);
    };
    for (int i = 0; i < 8; ++i)
        QCOMPARE(s.bytes[std::size_t(i)], byte(i));
    QCOMPARE(s.psxid, byte(0));
    QCOMPARE(s.psxstatus, byte(1));
    QCOMPARE(s.data3, byte(2));
    QCOMPARE(s.data4, byte(3));
    QCOMPARE(s.rjoyLR, byte(4));
    QCOMPARE(s.rjoyUD, byte(5));
    QCOMPARE(s.ljoyLR, byte(6));
    QCOMPARE(s.ljoyUD, byte(7));
    const std::uint8_t flags3[] = {s.slct, s.joyl, s.joyr, s.start, s.up, s.right, s.down, s.left};
    const std::uint8_t flags4[] = {s.l2, s.r2, s.l1, s.r1, s.triangle, s.round, s.x, s.sq};
    for (int bit = 0; bit < 8; ++bit) {
        QCOMPARE(flags3[bit], (byte(2) >> bit) & 1);
        QCOMPARE(flags4[bit], (byte(3) >> bit) & 1);
    }
}

// Written out, not built by joining: no leading zeros, no sign, no spaces, 0 and 255 as such.
void TestReceiveState::answerText_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("analogue at rest") << QByteArray("\x73\x5a\xff\xff\x80\x80\x80\x80", 8)
                                      << QByteArray("115,90,255,255,128,128,128,128");
    QTest::newRow("all zero") << QByteArray(8, '\0') << QByteArray("0,0,0,0,0,0,0,0");
    QTest::newRow("one digit to three") << QByteArray("\x01\x09\x0a\x63\x64\xfe\x00\xff", 8)
                                        << QByteArray("1,9,10,99,100,254,0,255");
}

void TestReceiveState::answerText()
{
    QFETCH(QByteArray, answer);
    QFETCH(QByteArray, text);
    QCOMPARE(answerBytesText(decodeAnswer(answer)), text);
}

// One bit at a time catches a swapped flag, which whole-byte cases cannot.
// Written out from the answer's layout on purpose, not read from the button table: this is the
// check that the table itself is right.
void TestReceiveState::eachButtonBit_data()
{
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("bit");
    QTest::addColumn<QString>("flag");
    const char* names3[] = {"slct", "joyl", "joyr", "start", "up", "right", "down", "left"};
    const char* names4[] = {"l2", "r2", "l1", "r1", "triangle", "round", "x", "sq"};
    for (int bit = 0; bit < 8; ++bit) {
        QTest::addRow("data3 bit %d %s", bit, names3[bit]) << 3 << bit << names3[bit];
        QTest::addRow("data4 bit %d %s", bit, names4[bit]) << 4 << bit << names4[bit];
    }
}

void TestReceiveState::eachButtonBit()
{
    QFETCH(int, group);
    QFETCH(int, bit);
    QFETCH(QString, flag);
    QByteArray answer(8, '\0');
    answer[group - 1] = static_cast<char>(1 << bit);
    const ControllerState s = decodeAnswer(answer);
    const std::pair<const char*, std::uint8_t> all[] = {{"slct", s.slct},
                                                        {"joyl", s.joyl},
                                                        {"joyr", s.joyr},
                                                        {"start", s.start},
                                                        {"up", s.up},
                                                        {"right", s.right},
                                                        {"down", s.down},
                                                        {"left", s.left},
                                                        {"l2", s.l2},
                                                        {"r2", s.r2},
                                                        {"l1", s.l1},
                                                        {"r1", s.r1},
                                                        {"triangle", s.triangle},
                                                        {"round", s.round},
                                                        {"x", s.x},
                                                        {"sq", s.sq}};
    for (const auto& [name, value] : all)
        QCOMPARE(int(value), flag == QLatin1String(name) ? 1 : 0);
}

// Each row: the tag in force at the start, then the steps in order (a poll, or a chunk that
// arrives in one notification), the answers expected, and what the accumulator holds afterwards.
void TestReceiveState::streams_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<Steps>("steps");
    QTest::addColumn<QList<QByteArray>>("expected");
    QTest::addColumn<QByteArray>("left");

    const QString ping = QStringLiteral("psxping");
    const QByteArray stray = byteList({0x55});
    QTest::newRow("whole answer") << ping << Steps{bytes(kAnswerA)} << QList<QByteArray>{kAnswerA}
                                  << QByteArray();
    QTest::newRow("split 3+5") << ping << Steps{bytes(kAnswerA.left(3)), bytes(kAnswerA.mid(3))}
                               << QList<QByteArray>{kAnswerA} << QByteArray();
    QTest::newRow("split 7+1") << ping << Steps{bytes(kAnswerA.left(7)), bytes(kAnswerA.mid(7))}
                               << QList<QByteArray>{kAnswerA} << QByteArray();
    QTest::newRow("byte by byte") << ping << singly(kAnswerB) << QList<QByteArray>{kAnswerB}
                                  << QByteArray();
    QTest::newRow("incomplete") << ping << Steps{bytes(kAnswerA.left(5))} << QList<QByteArray>{}
                                << kAnswerA.left(5);
    QTest::newRow("two answers at once decode the second")
        << ping << Steps{bytes(kAnswerA + kAnswerB)} << QList<QByteArray>{kAnswerB} << QByteArray();
    QTest::newRow("two stray bytes then an answer in one chunk")
        << ping << Steps{bytes(byteList({1, 2})), bytes(kAnswerA)} << QList<QByteArray>{kAnswerA}
        << QByteArray();
    QTest::newRow("eight zero bytes") << ping << Steps{bytes(QByteArray(8, '\0'))}
                                      << QList<QByteArray>{QByteArray(8, '\0')} << QByteArray();
    QTest::newRow("idle never decodes and stays bounded")
        << QString() << Steps{bytes(QByteArray(100, '\x11')), bytes(kAnswerA)}
        << QList<QByteArray>{} << kAnswerA;
    QTest::newRow("tag is case-sensitive")
        << QStringLiteral("PSXPING") << Steps{bytes(kAnswerA)} << QList<QByteArray>{} << kAnswerA;

    // One answer per poll: what follows the answer until the next poll is dropped.
    QTest::newRow("a burst shows its newest 8, the rest waits for a poll")
        << ping << Steps{bytes(QByteArray(37, '\x55')), bytes(kAnswerA), bytes(kAnswerB)}
        << QList<QByteArray>{QByteArray(8, '\x55')} << QByteArray();
    QTest::newRow("a flood after the answer is dropped")
        << ping
        << Steps{poll(), bytes(kAnswerA), bytes(QByteArray(20, '\x77')), bytes(kAnswerB.left(3)),
                 poll(), bytes(kAnswerB)}
        << QList<QByteArray>{kAnswerA, kAnswerB} << QByteArray();
    QTest::newRow("answers keep decoding, one per poll")
        << QString() << Steps{poll(), bytes(kAnswerA), poll(), bytes(kAnswerB), poll()}
        << QList<QByteArray>{kAnswerA, kAnswerB} << QByteArray();

    // A poll starts a new answer.
    QTest::newRow("one stray byte misaligns one answer, byte by byte")
        << ping
        << Steps{poll(), bytes(stray)} + singly(kAnswerA) + Steps{poll()} + singly(kAnswerA) +
               Steps{poll()} + singly(kAnswerB)
        << QList<QByteArray>{stray + kAnswerA.left(7), kAnswerA, kAnswerB} << QByteArray();
    QTest::newRow("a device that always sends 7 bytes shows nothing")
        << ping << Steps{poll(), bytes(kAnswerA.left(7)), poll(), bytes(kAnswerA.left(7)),
                         poll(), bytes(kAnswerA.left(7))}
        << QList<QByteArray>{} << kAnswerA.left(7);
    Steps echo;
    for (int i = 0; i < 10; ++i)
        echo << poll() << bytes("1");
    QTest::newRow("an echo of every poll is never an answer")
        << ping << echo << QList<QByteArray>{} << QByteArray("1");
    QTest::newRow("a poll drops the part of an answer that came before it")
        << ping
        << Steps{poll(), bytes(kAnswerA.left(4)), poll(), bytes(kAnswerB.left(4)),
                 bytes(kAnswerB.mid(4))}
        << QList<QByteArray>{kAnswerB} << QByteArray();
    QTest::newRow("bytes from before the first poll are dropped by it")
        << QString() << Steps{bytes(byteList({9, 9, 9})), poll(), bytes(kAnswerA.left(5))}
        << QList<QByteArray>{} << kAnswerA.left(5);
    QTest::newRow("a stray byte after the answer does not reach the next one")
        << ping << Steps{poll(), bytes(kAnswerA), bytes(stray), poll()} + singly(kAnswerB)
        << QList<QByteArray>{kAnswerA, kAnswerB} << QByteArray();
    QTest::newRow("after end nothing decodes")
        << ping << Steps{poll(), bytes(kAnswerA), end(), bytes(kAnswerB)}
        << QList<QByteArray>{kAnswerA} << kAnswerB;
}

void TestReceiveState::streams()
{
    QFETCH(QString, tag);
    QFETCH(Steps, steps);
    QFETCH(QList<QByteArray>, expected);
    QFETCH(QByteArray, left);

    ReceiveState rs;
    rs.status = tag;
    ScriptedChannel line;
    RecordingConsumer consumer;
    int polls = 0;
    for (const Step& step : steps) {
        switch (step.kind) {
        case Step::Poll:
            rs.sendPoll(line);
            ++polls;
            break;
        case Step::End:
            rs.end();
            break;
        case Step::Bytes:
            rs.accept(step.bytes, consumer);
            break;
        }
        QVERIFY(rs.s1.size() <= kAnswerSize);
    }
    QCOMPARE(consumer.answers(), expected);
    QCOMPARE(rs.s1, left);
    QCOMPARE(consumer.calls.size(), std::size_t(expected.size() * 2));
    QCOMPARE(line.written, QByteArray(polls, kPollRequest));
}

void TestReceiveState::showComesBeforeDoneAndSeesTheAnswer()
{
    ReceiveState rs;
    rs.status = kPollingTag;
    RecordingConsumer consumer;
    consumer.watched = &rs;
    rs.accept(kAnswerA.left(3), consumer);
    rs.accept(kAnswerA.mid(3), consumer);
    QCOMPARE(consumer.calls.size(), std::size_t(2));
    QVERIFY(!consumer.calls[0].done);
    QVERIFY(consumer.calls[1].done);
    QCOMPARE(consumer.accumulatorAtShow, kAnswerA);
    QVERIFY(rs.s1.isEmpty());
    QVERIFY(rs.str.isEmpty());
}

void TestReceiveState::pollStartsANewAnswer()
{
    // What the state looked like when the poll byte went out: the answer it asks for must find
    // an empty accumulator and the polling tag already in place.
    struct WatchingChannel : ScriptedChannel {
        const ReceiveState* rs = nullptr;
        QString tagAtWrite;
        QByteArray accumulatorAtWrite;
        QByteArray waitingAtWrite;
        qint64 write(const QByteArray& bytes) override
        {
            tagAtWrite = rs->status;
            accumulatorAtWrite = rs->s1;
            waitingAtWrite = waiting;
            return ScriptedChannel::write(bytes);
        }
    };
    ReceiveState rs;
    WatchingChannel line;
    line.rs = &rs;
    RecordingConsumer consumer;
    rs.accept(byteList({7, 7, 7}), consumer);
    QCOMPARE(rs.s1, byteList({7, 7, 7}));
    // Arrived, not read yet: no more part of the answer than what was read.
    line.waiting = byteList({8, 8});
    rs.sendPoll(line);
    QCOMPARE(line.written, QByteArray("1"));
    QCOMPARE(line.tagAtWrite, QStringLiteral("psxping"));
    QCOMPARE(line.accumulatorAtWrite, QByteArray());
    QCOMPARE(line.waitingAtWrite, QByteArray());
    QCOMPARE(rs.status, QStringLiteral("psxping"));
    QVERIFY(rs.s1.isEmpty());

    rs.accept(kAnswerA.left(4), consumer);
    line.accumulatorAtWrite = "unset";
    rs.sendPoll(line); // answer still outstanding: its part is dropped, another poll goes out
    QCOMPARE(line.written, QByteArray("11"));
    QCOMPARE(line.accumulatorAtWrite, QByteArray());
    QCOMPARE(rs.status, QStringLiteral("psxping"));

    rs.accept(kAnswerB, consumer);
    QCOMPARE(consumer.answers(), QList<QByteArray>{kAnswerB});
}

// A write that fails (the link raises its error) still leaves the new answer started: what
// arrives once the line is back belongs to this poll.
void TestReceiveState::failedWriteStillStartsTheAnswer()
{
    struct FailingChannel : ScriptedChannel {
        qint64 write(const QByteArray&) override { throw std::runtime_error("write failed"); }
    };
    ReceiveState rs;
    FailingChannel line;
    RecordingConsumer consumer;
    rs.status = kPollingTag;
    rs.accept(kAnswerA, consumer);
    rs.accept(kAnswerB.left(2), consumer); // dropped: this poll's answer has been shown
    QVERIFY(rs.s1.isEmpty());
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, rs.sendPoll(line));
    QCOMPARE(rs.status, QStringLiteral("psxping"));
    rs.accept(kAnswerB, consumer);
    QCOMPARE(consumer.answers(), (QList<QByteArray>{kAnswerA, kAnswerB}));
}

void TestReceiveState::receiveReadsTheWaitingCount()
{
    ReceiveState rs;
    rs.status = kPollingTag;
    ScriptedChannel line;
    RecordingConsumer consumer;
    line.waiting = kAnswerA + kAnswerB.left(2);
    rs.receive(line, 5, consumer);
    QCOMPARE(rs.str, kAnswerA.left(5));
    QCOMPARE(rs.s1, kAnswerA.left(5));
    rs.receive(line, 3, consumer);
    QCOMPARE(consumer.answers(), QList<QByteArray>{kAnswerA});
    QCOMPARE(line.waiting, kAnswerB.left(2)); // nothing read beyond the count
}

void TestReceiveState::lineIsMutedFromTheAnswerToTheNextPoll()
{
    ReceiveState rs;
    ScriptedChannel line;
    RecordingConsumer consumer;
    line.waiting = kAnswerA.left(3);
    rs.receive(line, 3, consumer);
    QVERIFY2(!line.muted, "bytes before the first poll are no answer");

    rs.sendPoll(line);
    line.waiting = kAnswerA.left(7);
    rs.receive(line, 7, consumer);
    QVERIFY2(!line.muted, "the answer is not complete yet");
    line.waiting = kAnswerA.mid(7) + "xyz";
    rs.receive(line, 1, consumer);
    QCOMPARE(consumer.answers(), QList<QByteArray>{kAnswerA});
    QVERIFY(line.muted);
    rs.receive(line, 3, consumer); // a notification already on its way is still harmless
    QCOMPARE(consumer.answers(), QList<QByteArray>{kAnswerA});

    rs.sendPoll(line);
    QVERIFY(!line.muted);
    line.waiting = kAnswerB;
    rs.receive(line, 8, consumer);
    QCOMPARE(consumer.answers(), (QList<QByteArray>{kAnswerA, kAnswerB}));
}

void TestReceiveState::endKeepsTheAccumulator()
{
    ReceiveState rs;
    rs.status = kPollingTag;
    RecordingConsumer consumer;
    rs.accept(kAnswerA.left(6), consumer);
    rs.end();
    QVERIFY(rs.status.isEmpty());
    QCOMPARE(rs.s1, kAnswerA.left(6));
    rs.accept(kAnswerA.mid(6), consumer);
    QVERIFY(consumer.calls.empty());
}

QTEST_APPLESS_MAIN(TestReceiveState)
#include "tst_receive_state.moc"
