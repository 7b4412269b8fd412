// SPDX-License-Identifier: MIT
#include "pad_model.h"

#include <QTest>

namespace
{

using Bytes = QList<int>;

const QByteArray kRest("\x73\x5a\xff\xff\x80\x80\x80\x80", 8);
const QByteArray kButtonsAndSticks("\x73\x5a\xfe\x7f\x10\x20\x30\x40", 8);

const Bytes kPoll = {0x01, 0x42, 0, 0, 0, 0, 0, 0, 0};
const Bytes kEnterConfig = {0x01, 0x43, 0, 0x01, 0, 0, 0, 0, 0};
const Bytes kExitConfig = {0x01, 0x43, 0, 0x00, 0x5a, 0x5a, 0x5a, 0x5a, 0x5a};
const Bytes kAnalogueLocked = {0x01, 0x44, 0, 0x01, 0x03, 0, 0, 0, 0};
const Bytes kDigitalMode = {0x01, 0x44, 0, 0x00, 0x03, 0, 0, 0, 0};
const Bytes kStatusQuery = {0x01, 0x45, 0, 0x5a, 0x5a, 0x5a, 0x5a, 0x5a, 0x5a};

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

    const QList<Bytes> toAnalogue = {kEnterConfig, kAnalogueLocked, kExitConfig};
    QTest::newRow("digital at power-up: two button bytes, then DATA released")
        << kButtonsAndSticks << false << QList<Bytes>{} << kPoll
        << Bytes{0xff, 0x41, 0x5a, 0xfe, 0x7f, 0xff, 0xff, 0xff, 0xff};
    QTest::newRow("analogue after configuration: buttons and RX RY LX LY")
        << kButtonsAndSticks << false << toAnalogue << kPoll
        << Bytes{0xff, 0x73, 0x5a, 0xfe, 0x7f, 0x10, 0x20, 0x30, 0x40};
    QTest::newRow("in configuration the ID is 0xF3 and a poll still carries the buttons")
        << kButtonsAndSticks << false << QList<Bytes>{kEnterConfig} << kPoll
        << Bytes{0xff, 0xf3, 0x5a, 0xfe, 0x7f, 0x10, 0x20, 0x30, 0x40};
    QTest::newRow("entering configuration answers like a poll")
        << kButtonsAndSticks << false << QList<Bytes>{} << kEnterConfig
        << Bytes{0xff, 0x41, 0x5a, 0xfe, 0x7f, 0xff, 0xff, 0xff, 0xff};
    QTest::newRow("set mode back to digital")
        << kRest << false << QList<Bytes>{kEnterConfig, kAnalogueLocked, kDigitalMode, kExitConfig}
        << kPoll << Bytes{0xff, 0x41, 0x5a, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff};
    QTest::newRow("set mode outside configuration is ignored")
        << kRest << false << QList<Bytes>{kAnalogueLocked} << kPoll
        << Bytes{0xff, 0x41, 0x5a, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff};
    QTest::newRow("status in configuration tells analogue")
        << kRest << false << QList<Bytes>{kEnterConfig, kAnalogueLocked} << kStatusQuery
        << Bytes{0xff, 0xf3, 0x5a, 0x03, 0x02, 0x01, 0x02, 0x01, 0x00};
    QTest::newRow("status outside configuration is not answered")
        << kRest << false << QList<Bytes>{} << kStatusQuery
        << Bytes{0xff, 0x41, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff};
    QTest::newRow("another address: the pad keeps DATA released")
        << kRest << false << QList<Bytes>{} << Bytes{0x81, 0x42, 0, 0, 0}
        << Bytes{0xff, 0xff, 0xff, 0xff, 0xff};
    QTest::newRow("a pad without analogue mode ignores configuration")
        << kButtonsAndSticks << true << toAnalogue << kPoll
        << Bytes{0xff, 0x41, 0x5a, 0xfe, 0x7f, 0xff, 0xff, 0xff, 0xff};
    QTest::newRow("configuration cut short before its mode byte changes nothing")
        << kRest << false << QList<Bytes>{Bytes{0x01, 0x43, 0}} << kPoll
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
    PadModel pad(kRest);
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
    PadModel pad(kRest);
    for (const Bytes& command : {kEnterConfig, kAnalogueLocked, kExitConfig})
        transaction(pad, command);
    QVERIFY(pad.analogue());

    pad.setConnected(false);
    QCOMPARE(transaction(pad, kPoll), Bytes(9, 0xff));
    for (const Bytes& command : {kEnterConfig, kAnalogueLocked, kExitConfig})
        transaction(pad, command);
    pad.setConnected(true);
    QVERIFY(!pad.analogue());
    QCOMPARE(transaction(pad, kPoll),
             (Bytes{0xff, 0x41, 0x5a, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}));
}

QTEST_GUILESS_MAIN(TestPadModel)
#include "tst_pad_model.moc"
