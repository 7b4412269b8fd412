#include "answer_consumer.h"
#include "answer_text.h"
#include "byte_channel.h"
#include "controller_state.h"
#include "receive_state.h"
#include "scripted_channel.h"

#include <QTest>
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

} // namespace

class TestReceiveState : public QObject
{
    Q_OBJECT
private slots:
    void decodeFields_data();
    void decodeFields();
    void eachButtonBit_data();
    void eachButtonBit();
    void streams_data();
    void streams();
    void showComesBeforeDoneAndSeesTheAnswer();
    void pollOnlyTagsAndWrites();
    void receiveReadsTheWaitingCount();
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

// One bit at a time catches a swapped flag, which whole-byte cases cannot.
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

// Each row: the tag in force before the chunks, the chunks in order (one notification each),
// the answers expected, and what the accumulator holds afterwards.
void TestReceiveState::streams_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<QList<QByteArray>>("expected");
    QTest::addColumn<QByteArray>("left");

    const QString ping = QStringLiteral("psxping");
    QTest::newRow("whole answer") << ping << QList<QByteArray>{kAnswerA}
                                  << QList<QByteArray>{kAnswerA} << QByteArray();
    QTest::newRow("split 3+5") << ping << QList<QByteArray>{kAnswerA.left(3), kAnswerA.mid(3)}
                               << QList<QByteArray>{kAnswerA} << QByteArray();
    QTest::newRow("split 7+1") << ping << QList<QByteArray>{kAnswerA.left(7), kAnswerA.mid(7)}
                               << QList<QByteArray>{kAnswerA} << QByteArray();
    QList<QByteArray> singles;
    for (char c : kAnswerB)
        singles.append(QByteArray(1, c));
    QTest::newRow("byte by byte") << ping << singles << QList<QByteArray>{kAnswerB} << QByteArray();
    QTest::newRow("incomplete") << ping << QList<QByteArray>{kAnswerA.left(5)}
                                << QList<QByteArray>{} << kAnswerA.left(5);
    QTest::newRow("two answers at once decode the second")
        << ping << QList<QByteArray>{kAnswerA + kAnswerB} << QList<QByteArray>{kAnswerB}
        << QByteArray();
    QTest::newRow("two stray bytes then an answer")
        << ping << QList<QByteArray>{byteList({1, 2}), kAnswerA} << QList<QByteArray>{kAnswerA}
        << QByteArray();
    QTest::newRow("answers keep decoding after a burst")
        << ping << QList<QByteArray>{QByteArray(37, '\x55'), kAnswerA, kAnswerB}
        << QList<QByteArray>{QByteArray(8, '\x55'), kAnswerA, kAnswerB} << QByteArray();
    QTest::newRow("eight zero bytes") << ping << QList<QByteArray>{QByteArray(8, '\0')}
                                      << QList<QByteArray>{QByteArray(8, '\0')} << QByteArray();
    QTest::newRow("idle never decodes and stays bounded")
        << QString() << QList<QByteArray>{QByteArray(100, '\x11'), kAnswerA} << QList<QByteArray>{}
        << kAnswerA;
    QTest::newRow("tag is case-sensitive")
        << QStringLiteral("PSXPING") << QList<QByteArray>{kAnswerA} << QList<QByteArray>{}
        << kAnswerA;
}

void TestReceiveState::streams()
{
    QFETCH(QString, tag);
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(QList<QByteArray>, expected);
    QFETCH(QByteArray, left);

    ReceiveState rs;
    rs.status = tag;
    RecordingConsumer consumer;
    for (const QByteArray& chunk : chunks) {
        rs.accept(chunk, consumer);
        QVERIFY(rs.s1.size() <= kAnswerSize);
    }
    QCOMPARE(consumer.answers(), expected);
    QCOMPARE(rs.s1, left);
    QCOMPARE(consumer.calls.size(), std::size_t(expected.size() * 2));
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

void TestReceiveState::pollOnlyTagsAndWrites()
{
    ReceiveState rs;
    ScriptedChannel line;
    RecordingConsumer consumer;
    // Bytes that arrived while idle stay; the first answer after the first poll still decodes.
    rs.accept(byteList({7, 7, 7}), consumer);
    rs.sendPoll(line);
    QCOMPARE(rs.status, QStringLiteral("psxping"));
    QCOMPARE(line.written, QByteArray("1"));
    QCOMPARE(rs.s1, byteList({7, 7, 7}));

    rs.accept(kAnswerA.left(4), consumer);
    rs.sendPoll(line); // answer still outstanding: only another poll byte
    QCOMPARE(line.written, QByteArray("11"));
    QCOMPARE(rs.status, QStringLiteral("psxping"));
    QCOMPARE(rs.s1.right(4), kAnswerA.left(4));

    rs.accept(kAnswerA.mid(4), consumer);
    QCOMPARE(consumer.answers(), QList<QByteArray>{kAnswerA});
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
