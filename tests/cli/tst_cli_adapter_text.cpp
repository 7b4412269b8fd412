// SPDX-License-Identifier: MIT
#include "adapter_text.h"
#include "answer_text.h"
#include "controller_state.h"
#include "stick_stats.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

Q_DECLARE_METATYPE(PadInfo)

// What psxpad-cli says of the adapter and the pad, word for word: people read these, and the
// README shows them.
class TestCliAdapterText : public QObject
{
    Q_OBJECT
private slots:
    void signature()
    {
        QCOMPARE(signatureText("COM3", AdapterSignature{1, 0x3f, 0x0e, BusClock::Khz125}),
                 QByteArray("COM3: psxpad adapter, protocol 1\n"
                            "commands: full poll, pad info, mode, motors, bus clock, counters\n"
                            "bus clocks: 125 kHz, 250 kHz, 500 kHz; now 125 kHz\n"));
        // Each bit stands for its own command and clock.
        QCOMPARE(signatureText("p", AdapterSignature{2, kCanFullPoll | kCanCounters, 0x01,
                                                     BusClock::Khz62_5}),
                 QByteArray("p: psxpad adapter, protocol 2\ncommands: full poll, counters\n"
                            "bus clocks: 62.5 kHz; now 62.5 kHz\n"));
        QCOMPARE(signatureText("p", AdapterSignature{1, 0, 0, BusClock::Khz500}),
                 QByteArray("p: psxpad adapter, protocol 1\ncommands: none\n"
                            "bus clocks: none; now 500 kHz\n"));
    }

    void padInfo_data()
    {
        QTest::addColumn<PadInfo>("info");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("DualShock 2 with pressure")
            << PadInfo{0x79, 0x03, 0x01, PadMode::AnalogLocked, true}
            << QByteArray("pad: DualShock 2, analog with pressure (ID 0x79), LED on\n"
                          "the adapter sets: analog, Analog button locked, pressure on\n");
        QTest::newRow("DualShock switched to digital")
            << PadInfo{0x41, 0x01, 0x00, PadMode::Digital, false}
            << QByteArray("pad: DualShock, digital (ID 0x41), LED off\n"
                          "the adapter sets: digital, pressure off\n");
        QTest::newRow("a digital pad: no LED to tell")
            << PadInfo{0x41, 0xff, 0xff, PadMode::Analog, false}
            << QByteArray("pad: digital pad, digital (ID 0x41)\n"
                          "the adapter sets: analog, pressure off\n");
        QTest::newRow("no pad") << PadInfo{0xff, 0xff, 0xff, PadMode::AnalogLocked, false}
                                << QByteArray("pad: no pad\nthe adapter sets: analog, Analog "
                                              "button locked, pressure off\n");
        QTest::newRow("stuck in configuration mode")
            << PadInfo{0xf3, 0x03, 0x01, PadMode::AnalogLocked, false}
            << QByteArray("pad: DualShock 2, in configuration mode (ID 0xF3), LED on\n"
                          "the adapter sets: analog, Analog button locked, pressure off\n");
    }
    void padInfo()
    {
        QFETCH(PadInfo, info);
        QFETCH(QByteArray, text);
        QCOMPARE(padInfoText(info), text);
    }

    void countsInTheirPlaces()
    {
        const BusCounters c{1234, 1, 2, 3, 4, 5};
        QCOMPARE(countersLine(c),
                 QByteArray("counters: 1234 exchanges, 1 no ACK, 2 no pad, 3 wrong 0x5A,\n"
                            "          4 pad gone, 5 pad back\n"));
        QCOMPARE(sweepLine(BusClock::Khz62_5, 37, 50, c),
                 QByteArray("62.5 kHz: 37 of 50 answered, 74 %\n"
                            "          1234 exchanges, 1 no ACK, 2 no pad, 3 wrong 0x5A,\n"
                            "          4 pad gone, 5 pad back\n"));
        QVERIFY(
            sweepLine(BusClock::Khz500, 0, 50, c).startsWith(" 500 kHz: 0 of 50 answered, 0 %\n"));
        // One of a kind is said as one.
        QVERIFY2(countersLine({1, 0, 0, 0, 0, 0}).startsWith("counters: 1 exchange, 0 no ACK"),
                 countersLine({1, 0, 0, 0, 0, 0}).constData());
        QVERIFY(countersLine({0, 0, 0, 0, 0, 0}).startsWith("counters: 0 exchanges,"));
    }

    void padIds()
    {
        QCOMPARE(padIdLine(0x73), QByteArray("pad: analog (ID 0x73)\n"));
        QCOMPARE(padIdLine(0x41), QByteArray("pad: digital (ID 0x41)\n"));
        QCOMPARE(padIdLine(0xff), QByteArray("pad: no pad\n"));
        QCOMPARE(padIdLine(0x12), QByteArray("pad: mouse (ID 0x12)\n"));
        QCOMPARE(padIdLine(0x23), QByteArray("pad: neGcon (ID 0x23)\n"));
        QCOMPARE(padIdLine(0xf3), QByteArray("pad: in configuration mode (ID 0xF3)\n"));
        QCOMPARE(padIdLine(0x96), QByteArray("pad: an ID of no known mode (ID 0x96)\n"));
    }

    void sticks()
    {
        StickStats stats;
        QCOMPARE(stickText(stats), QByteArray("sticks: no answer from a pad in analog mode\n"));
        // Held with a tremor of one step, then pushed to either rim.
        QList<int> xs;
        for (int i = 0; i < 10; ++i)
            xs << 128 << 129 << 127 << 128;
        xs << 0 << 255;
        for (int x : xs)
            stats.add(decodeAnswer(byteList({0x73, 0x5a, 0xff, 0xff, x, 128, 3, 250})));
        QCOMPARE(stickText(stats),
                 QByteArray("RX: centre 128, noise   1, lowest   0, highest 255\n"
                            "RY: centre 128, noise   0, lowest 128, highest 128\n"
                            "LX: centre   3, noise   0, lowest   3, highest   3\n"
                            "LY: centre 250, noise   0, lowest 250, highest 250\n"
                            "right stick: 6 % of the round gate reached (2 of 36 sectors of 10 "
                            "degrees)\n"
                            "left stick: 0 % of the round gate reached (0 of 36 sectors of 10 "
                            "degrees)\n"));
        const QJsonObject o =
            QJsonDocument::fromJson(stickJson(stats)).object().value("sticks").toObject();
        QCOMPARE(o.value("answers").toInt(), 42);
        QCOMPARE(o.value("rx").toObject(),
                 (QJsonObject{{"centre", 128}, {"noise", 1}, {"lowest", 0}, {"highest", 255}}));
        QCOMPARE(o.value("ly").toObject(),
                 (QJsonObject{{"centre", 250}, {"noise", 0}, {"lowest", 250}, {"highest", 250}}));
        QCOMPARE(o.value("gate").toObject().value("right").toDouble(), 0.0556);
        QCOMPARE(o.value("gate").toObject().value("left").toDouble(), 0.0);
        QVERIFY(stickJson(stats).endsWith("}}}\n"));
    }
};

QTEST_GUILESS_MAIN(TestCliAdapterText)
#include "tst_cli_adapter_text.moc"
