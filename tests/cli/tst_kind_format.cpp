// SPDX-License-Identifier: MIT
#include "answer_format.h"
#include "answer_text.h"
#include "controller_state.h"
#include "kind_format.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

// Each kind's answer, its bytes written by hand from the device's description, as psxpad-cli
// --fields prints it.
class TestKindFormat : public QObject
{
    Q_OBJECT

private slots:
    void text_data()
    {
        QTest::addColumn<QByteArray>("padBytes");
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("neGcon, A held")
            << byteList({0x23, 0x5a, 0xff, 0xdf, 0x80, 0x00, 0xff, 0x00})
            << QByteArray("   1.250  negcon  twist=128 i=0 ii=255 l=0  a\n");
        QTest::newRow("mouse moving left and down, both buttons")
            << byteList({0x12, 0x5a, 0xff, 0xf0, 0xfd, 0x04})
            << QByteArray("   1.250  mouse  dx=-3 dy=4  right left\n");
        QTest::newRow("GunCon, no light") << byteList({0x63, 0x5a, 0xff, 0xff, 0x01, 0, 0x0a, 0})
                                          << QByteArray("   1.250  guncon  x=1 y=10\n");
        QTest::newRow("digital pad, Start")
            << byteList({0x41, 0x5a, 0xf7, 0xff}) << QByteArray("   1.250  digital  start\n");
        QTest::newRow("an unknown ID: its bytes")
            << byteList({0x96, 0x5a, 1, 2, 3, 4})
            << QByteArray("   1.250  unknown  id=150 1 2 3 4\n");
        // Every button of a pad held: what does not fit in 80 columns is counted.
        QTest::newRow("Jogcon, all held, dial at its end")
            << byteList({0xe3, 0x5a, 0x00, 0x00, 0x00, 0x80, 0x03, 0x00})
            << QByteArray(
                   "   1.250  jogcon  dial=-32768 turned-left=1 turned-right=1  select start "
                   "up +11\n");
        QTest::newRow("multitap: each slot's kind")
            << byteList({0x80, 0x5a}) + byteList({0x41, 0x5a, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}) +
                   QByteArray(8, '\xff') + byteList({0x12, 0x5a, 0xff, 0xfc, 0, 0, 0xff, 0xff}) +
                   byteList({0x23, 0x5a, 0xff, 0xff, 0x80, 0, 0, 0})
            << QByteArray("   1.250  multitap  A:digital B:none C:mouse D:negcon\n");
    }
    void text()
    {
        QFETCH(QByteArray, padBytes);
        QFETCH(QByteArray, line);
        const PadReading reading = readPad(padBytes);
        AnswerExtras extras;
        extras.reading = &reading;
        const QByteArray printed = answerLine(1.25, decodeAnswer(QByteArray(8, '\xff')), extras);
        QCOMPARE(printed, line);
        QVERIFY(printed.size() - 1 <= kLineColumns);
    }

    void damagedLineStaysWithin80Columns()
    {
        const PadReading reading = readPad(byteList({0xe3, 0x5a, 0, 0, 0, 0x80, 0x03, 0}));
        AnswerExtras extras;
        extras.reading = &reading;
        extras.damage = "no ACK";
        const QByteArray printed =
            answerLine(12345.25, decodeAnswer(QByteArray(8, '\xff')), extras);
        QVERIFY2(printed.size() - 1 <= kLineColumns, printed.constData());
        QVERIFY(printed.endsWith("  damaged: no ACK\n"));
    }

    void json()
    {
        const PadReading reading = readPad(byteList({0x23, 0x5a, 0xf7, 0xdf, 0x7f, 0x10, 0, 0}));
        AnswerExtras extras;
        extras.reading = &reading;
        const QByteArray line = answerJson(1.25, decodeAnswer(QByteArray(8, '\xff')), extras);
        const QJsonObject object = QJsonDocument::fromJson(line).object();
        QCOMPARE(object.value("kind").toString(), QStringLiteral("negcon"));
        QCOMPARE(object.value("data").toArray(), QJsonArray({0xf7, 0xdf, 0x7f, 0x10, 0, 0}));
        QCOMPARE(object.value("fields").toObject(),
                 QJsonObject({{"twist", 127}, {"i", 16}, {"ii", 0}, {"l", 0}}));
        QCOMPARE(object.value("held").toArray(), QJsonArray({"start", "a"}));
        // The members every answer has are still there.
        QCOMPARE(object.value("id").toInt(), 255);
    }

    void multitapJsonHasEverySlot()
    {
        const PadReading reading =
            readPad(byteList({0x80, 0x5a}) + byteList({0x73, 0x5a, 0xff, 0xff, 1, 2, 3, 4}) +
                    QByteArray(24, '\xff'));
        const QJsonObject object = QJsonDocument::fromJson('{' + kindJson(reading) + '}').object();
        const QJsonArray tapSlots = object.value("slots").toArray();
        QCOMPARE(tapSlots.size(), 4);
        QCOMPARE(tapSlots[0].toObject().value("kind").toString(), QStringLiteral("dualshock"));
        QCOMPARE(tapSlots[0].toObject().value("fields").toObject().value("lx").toInt(), 3);
        QCOMPARE(tapSlots[1].toObject().value("kind").toString(), QStringLiteral("none"));
    }
};

QTEST_APPLESS_MAIN(TestKindFormat)
#include "tst_kind_format.moc"
