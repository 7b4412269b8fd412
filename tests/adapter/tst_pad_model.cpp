// SPDX-License-Identifier: MIT
#include "pad_model.h"

#include <QTest>

namespace
{

using Bytes = QList<int>;

const QByteArray rest("\x73\x5a\xff\xff\x80\x80\x80\x80", 8);
const QByteArray buttonsAndSticks("\x73\x5a\xfe\x7f\x10\x20\x30\x40", 8);

const Bytes poll = {0x01, 0x42, 0, 0, 0, 0, 0, 0, 0};
const Bytes enterConfig = {0x01, 0x43, 0, 0x01, 0, 0, 0, 0, 0};
const Bytes exitConfig = {0x01, 0x43, 0, 0x00, 0x5a, 0x5a, 0x5a, 0x5a, 0x5a};
const Bytes analogueLocked = {0x01, 0x44, 0, 0x01, 0x03, 0, 0, 0, 0};
const Bytes digitalMode = {0x01, 0x44, 0, 0x00, 0x03, 0, 0, 0, 0};
const Bytes statusQuery = {0x01, 0x45, 0, 0x5a, 0x5a, 0x5a, 0x5a, 0x5a, 0x5a};

Bytes transaction(PadModel& pad, const Bytes& command)
{
    Bytes reply;
    pad.select();
    for (int byte : command)
        reply.append(pad.exchange(std::uint8_t(byte)));
    pad.deselect();
    return reply;
}

} // namespace

Q_DECLARE_METATYPE(QList<Bytes>)

class TestPadModel : public QObject
{
    Q_OBJECT
private slots:
    void answersTransactions_data();
    void answersTransactions();
    void replyComesBeforeTheByteItAnswers();
    void pluggingInAgainComesBackDigital();
};

// Each row: transactions before the last one (replies not checked), the last one and its reply.
void TestPadModel::answersTransactions_data()
{
    QTest::addColumn<QByteArray>("report");
    QTest::addColumn<bool>("digitalOnly");
    QTest::addColumn<QList<Bytes>>("before");
    QTest::addColumn<Bytes>("command");
    QTest::addColumn<Bytes>("reply");

    const QList<Bytes> toAnalogue = {enterConfig, analogueLocked, exitConfig};
    QTest::newRow("digital at power-up: two button bytes, then DATA released")
        << buttonsAndSticks << false << QList<Bytes>{} << poll
        << Bytes{0xff, 0x41, 0x5a, 0xfe, 0x7f, 0xff, 0xff, 0xff, 0xff};
    QTest::newRow("analogue after configuration: buttons and RX RY LX LY")
        << buttonsAndSticks << false << toAnalogue << poll
        << Bytes{0xff, 0x73, 0x5a, 0xfe, 0x7f, 0x10, 0x20, 0x30, 0x40};
    QTest::newRow("in configuration the ID is 0xF3 and a poll still carries the buttons")
        << buttonsAndSticks << false << QList<Bytes>{enterConfig} << poll
        << Bytes{0xff, 0xf3, 0x5a, 0xfe, 0x7f, 0x10, 0x20, 0x30, 0x40};
    QTest::newRow("entering configuration answers like a poll")
        << buttonsAndSticks << false << QList<Bytes>{} << enterConfig
        << Bytes{0xff, 0x41, 0x5a, 0xfe, 0x7f, 0xff, 0xff, 0xff, 0xff};
    QTest::newRow("set mode back to digital")
        << rest << false << QList<Bytes>{enterConfig, analogueLocked, digitalMode, exitConfig}
        << poll << Bytes{0xff, 0x41, 0x5a, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff};
    QTest::newRow("set mode outside configuration is ignored")
        << rest << false << QList<Bytes>{analogueLocked} << poll
        << Bytes{0xff, 0x41, 0x5a, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff};
    QTest::newRow("status in configuration tells analogue")
        << rest << false << QList<Bytes>{enterConfig, analogueLocked} << statusQuery
        << Bytes{0xff, 0xf3, 0x5a, 0x03, 0x02, 0x01, 0x02, 0x01, 0x00};
    QTest::newRow("status outside configuration is not answered")
        << rest << false << QList<Bytes>{} << statusQuery
        << Bytes{0xff, 0x41, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff};
    QTest::newRow("another address: the pad keeps DATA released")
        << rest << false << QList<Bytes>{} << Bytes{0x81, 0x42, 0, 0, 0}
        << Bytes{0xff, 0xff, 0xff, 0xff, 0xff};
    QTest::newRow("a pad without analogue mode ignores configuration")
        << buttonsAndSticks << true << toAnalogue << poll
        << Bytes{0xff, 0x41, 0x5a, 0xfe, 0x7f, 0xff, 0xff, 0xff, 0xff};
    QTest::newRow("configuration cut short before its mode byte changes nothing")
        << rest << false << QList<Bytes>{Bytes{0x01, 0x43, 0}} << poll
        << Bytes{0xff, 0x41, 0x5a, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff};
}

void TestPadModel::answersTransactions()
{
    QFETCH(QByteArray, report);
    QFETCH(bool, digitalOnly);
    QFETCH(QList<Bytes>, before);
    QFETCH(Bytes, command);
    QFETCH(Bytes, reply);

    PadModel pad(report);
    pad.setDigitalOnly(digitalOnly);
    for (const Bytes& earlier : before)
        transaction(pad, earlier);
    QCOMPARE(transaction(pad, command), reply);
}

void TestPadModel::replyComesBeforeTheByteItAnswers()
{
    // The command byte arrives while the ID goes out: the ID cannot depend on it, and the reply
    // to the byte after it can.
    PadModel pad(rest);
    pad.select();
    QCOMPARE(pad.exchange(0x01), 0xff);
    QCOMPARE(pad.exchange(0x45), 0x41);
    QCOMPARE(pad.exchange(0x00), 0xff); // 0x45 is no command outside configuration
    pad.deselect();

    pad.select();
    QCOMPARE(pad.exchange(0x01), 0xff);
    QCOMPARE(pad.exchange(0x42), 0x41);
    QCOMPARE(pad.exchange(0x00), 0x5a);
    pad.deselect();

    // Bytes outside a transaction reach no pad.
    QCOMPARE(pad.exchange(0x01), 0xff);
    QCOMPARE(pad.exchange(0x42), 0xff);
}

void TestPadModel::pluggingInAgainComesBackDigital()
{
    PadModel pad(rest);
    for (const Bytes& command : {enterConfig, analogueLocked, exitConfig})
        transaction(pad, command);
    QVERIFY(pad.analogue());

    pad.setConnected(false);
    QCOMPARE(transaction(pad, poll), Bytes(9, 0xff));
    for (const Bytes& command : {enterConfig, analogueLocked, exitConfig})
        transaction(pad, command);
    pad.setConnected(true);
    QVERIFY(!pad.analogue());
    QCOMPARE(transaction(pad, poll), (Bytes{0xff, 0x41, 0x5a, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}));
}

QTEST_GUILESS_MAIN(TestPadModel)
#include "tst_pad_model.moc"
