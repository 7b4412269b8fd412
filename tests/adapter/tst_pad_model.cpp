// SPDX-License-Identifier: MIT
#include "multitap_model.h"
#include "pad_fields.h"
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
const Bytes kDigitalUnlocked = {0x01, 0x44, 0, 0x00, 0x00, 0, 0, 0, 0};
const Bytes kAnalogueUnlocked = {0x01, 0x44, 0, 0x01, 0x00, 0, 0, 0, 0};
const Bytes kMotorMap = {0x01, 0x4d, 0, 0x00, 0x01, 0xff, 0xff, 0xff, 0xff};
const Bytes kAllBytes = {0x01, 0x4f, 0, 0xff, 0xff, 0x03, 0, 0, 0};
const Bytes kSticksOnly = {0x01, 0x4f, 0, 0x3f, 0x00, 0x00, 0, 0, 0};
// Pressures of Right, Left, Up, Down, Triangle, Circle, Cross, Square, L1, R1, L2, R2.
const QList<int> kPressures = {0x10, 0x00, 0x01, 0x7f, 0xff, 0x20,
                               0x30, 0x40, 0x50, 0x60, 0x70, 0x80};

Bytes longPoll(int small = 0, int large = 0)
{
    Bytes poll(21, 0);
    poll[0] = 0x01;
    poll[1] = 0x42;
    poll[3] = small;
    poll[4] = large;
    return poll;
}

// Configuration as the adapter's firmware sends it.
QList<Bytes> configured(const Bytes& mode, bool pressure)
{
    QList<Bytes> steps = {kPoll, kEnterConfig, mode, kMotorMap};
    if (pressure)
        steps.append(kAllBytes);
    steps.append(kExitConfig);
    return steps;
}

Bytes transaction(PadModel& pad, const Bytes& command, QList<bool>* acks = nullptr)
{
    Bytes reply;
    pad.select();
    for (int byte : command) {
        reply.append(pad.exchange(std::uint8_t(byte)));
        if (acks)
            acks->append(pad.acknowledged());
    }
    pad.deselect();
    return reply;
}

QList<bool> acksFor(const QList<int>& acknowledged, int length)
{
    QList<bool> acks(length, false);
    for (int index : acknowledged)
        acks[index] = true;
    return acks;
}

QList<int> range(int count)
{
    QList<int> values;
    for (int i = 0; i < count; ++i)
        values.append(i);
    return values;
}

} // namespace

Q_DECLARE_METATYPE(QList<Bytes>)
Q_DECLARE_METATYPE(PadKind)
Q_DECLARE_METATYPE(PadModel::Fault)

class TestPadModel : public QObject
{
    Q_OBJECT
private slots:
    void answersTransactions_data();
    void answersTransactions();
    void acknowledgesAllButTheLastByte_data();
    void acknowledgesAllButTheLastByte();
    void motorsFollowTheMappedBytes_data();
    void motorsFollowTheMappedBytes();
    void analogButtonAndResetSwitchPressureOff_data();
    void analogButtonAndResetSwitchPressureOff();
    void aClockAboveTheLimitGarblesTheAnswer();
    void anAnswerCutShortIsNoticed_data();
    void anAnswerCutShortIsNoticed();
    void pressuresAndTheButtonsTheyPress_data();
    void pressuresAndTheButtonsTheyPress();
    void replyComesBeforeTheByteItAnswers();
    void pluggingInAgainComesBackDigital();
    void answersAsItsKind_data();
    void answersAsItsKind();
    void kindsAreReadBackAsThemselves();
    void multitapAnswersEachSlotAndTheLongAnswer();
    void multitapRequestEveryTimeGivesGarbageBetween();
    void multitapSlotUnpluggedAndBack();
    void aPadSwappedForAnotherKind();
};

// Each row: transactions before the last one (replies not checked), the last one and its reply.
void TestPadModel::answersTransactions_data()
{
    QTest::addColumn<QByteArray>("report");
    QTest::addColumn<PadKind>("kind");
    QTest::addColumn<QList<Bytes>>("before");
    QTest::addColumn<Bytes>("command");
    QTest::addColumn<Bytes>("reply");

    constexpr PadKind kDualShock2 = PadKind::DualShock2;
    constexpr PadKind kDualShock = PadKind::DualShock;
    constexpr PadKind kDigital = PadKind::Digital;
    const QList<Bytes> toAnalogue = {kEnterConfig, kAnalogueLocked, kExitConfig};
    QTest::newRow("digital at power-up: two button bytes, then DATA released")
        << kButtonsAndSticks << kDualShock2 << QList<Bytes>{} << kPoll
        << Bytes{0xff, 0x41, 0x5a, 0xfe, 0x7f, 0xff, 0xff, 0xff, 0xff};
    QTest::newRow("analogue after configuration: buttons and RX RY LX LY")
        << kButtonsAndSticks << kDualShock2 << toAnalogue << kPoll
        << Bytes{0xff, 0x73, 0x5a, 0xfe, 0x7f, 0x10, 0x20, 0x30, 0x40};
    QTest::newRow("in configuration the ID is 0xF3 and a poll still carries the buttons")
        << kButtonsAndSticks << kDualShock2 << QList<Bytes>{kEnterConfig} << kPoll
        << Bytes{0xff, 0xf3, 0x5a, 0xfe, 0x7f, 0x10, 0x20, 0x30, 0x40};
    QTest::newRow("entering configuration answers like a poll")
        << kButtonsAndSticks << kDualShock2 << QList<Bytes>{} << kEnterConfig
        << Bytes{0xff, 0x41, 0x5a, 0xfe, 0x7f, 0xff, 0xff, 0xff, 0xff};
    QTest::newRow("set mode back to digital")
        << kRest << kDualShock2
        << QList<Bytes>{kEnterConfig, kAnalogueLocked, kDigitalMode, kExitConfig} << kPoll
        << Bytes{0xff, 0x41, 0x5a, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff};
    QTest::newRow("set mode outside configuration is ignored")
        << kRest << kDualShock2 << QList<Bytes>{kAnalogueLocked} << kPoll
        << Bytes{0xff, 0x41, 0x5a, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff};
    QTest::newRow("status in configuration tells analogue")
        << kRest << kDualShock2 << QList<Bytes>{kEnterConfig, kAnalogueLocked} << kStatusQuery
        << Bytes{0xff, 0xf3, 0x5a, 0x03, 0x02, 0x01, 0x02, 0x01, 0x00};
    QTest::newRow("status outside configuration is not answered")
        << kRest << kDualShock2 << QList<Bytes>{} << kStatusQuery
        << Bytes{0xff, 0x41, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff};
    QTest::newRow("another address: the pad keeps DATA released")
        << kRest << kDualShock2 << QList<Bytes>{} << Bytes{0x81, 0x42, 0, 0, 0}
        << Bytes{0xff, 0xff, 0xff, 0xff, 0xff};
    QTest::newRow("a pad without analogue mode ignores configuration")
        << kButtonsAndSticks << kDigital << toAnalogue << kPoll
        << Bytes{0xff, 0x41, 0x5a, 0xfe, 0x7f, 0xff, 0xff, 0xff, 0xff};
    QTest::newRow("configuration cut short before its mode byte changes nothing")
        << kRest << kDualShock2 << QList<Bytes>{Bytes{0x01, 0x43, 0}} << kPoll
        << Bytes{0xff, 0x41, 0x5a, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff};

    // Square is pressed in the report: it reads fully down.
    const Bytes withPressures = Bytes{0xff, 0x79, 0x5a, 0xfe, 0x7f, 0x10, 0x20, 0x30, 0x40} +
                                Bytes{0, 0, 0, 0, 0, 0, 0, 0xff, 0, 0, 0, 0};
    QTest::newRow("DualShock 2: all 18 bytes after mode, map and answer format")
        << kButtonsAndSticks << kDualShock2 << configured(kAnalogueLocked, true) << longPoll()
        << withPressures;
    QTest::newRow("DualShock 2: setting the mode after the answer format switches it off")
        << kButtonsAndSticks << kDualShock2
        << QList<Bytes>{kEnterConfig, kAllBytes, kAnalogueLocked, kExitConfig} << longPoll()
        << Bytes{0xff, 0x73, 0x5a, 0xfe, 0x7f, 0x10, 0x20, 0x30, 0x40} + Bytes(12, 0xff);
    QTest::newRow("DualShock 2: the sticks-only format is the analogue answer")
        << kButtonsAndSticks << kDualShock2
        << QList<Bytes>{kEnterConfig, kAnalogueLocked, kAllBytes, kSticksOnly, kExitConfig} << kPoll
        << Bytes{0xff, 0x73, 0x5a, 0xfe, 0x7f, 0x10, 0x20, 0x30, 0x40};
    QTest::newRow("DualShock 2: in configuration with pressure on the ID is still 0xF3")
        << kButtonsAndSticks << kDualShock2
        << QList<Bytes>{kEnterConfig, kAnalogueLocked, kAllBytes} << kPoll
        << Bytes{0xff, 0xf3, 0x5a, 0xfe, 0x7f, 0x10, 0x20, 0x30, 0x40};
    QTest::newRow("DualShock 2: the answer format outside configuration is ignored")
        << kButtonsAndSticks << kDualShock2
        << QList<Bytes>{kEnterConfig, kAnalogueLocked, kExitConfig, kAllBytes} << longPoll()
        << Bytes{0xff, 0x73, 0x5a, 0xfe, 0x7f, 0x10, 0x20, 0x30, 0x40} + Bytes(12, 0xff);
    QTest::newRow("DualShock 2: the status gives type 3")
        << kRest << kDualShock2 << QList<Bytes>{kEnterConfig, kAnalogueLocked, kAllBytes}
        << kStatusQuery << Bytes{0xff, 0xf3, 0x5a, 0x03, 0x02, 0x01, 0x02, 0x01, 0x00};
    QTest::newRow("DualShock: the answer format leaves it at 0x73")
        << kButtonsAndSticks << kDualShock << configured(kAnalogueLocked, true) << longPoll()
        << Bytes{0xff, 0x73, 0x5a, 0xfe, 0x7f, 0x10, 0x20, 0x30, 0x40} + Bytes(12, 0xff);
    QTest::newRow("DualShock: the status gives type 1, LED digital")
        << kRest << kDualShock << QList<Bytes>{kEnterConfig, kDigitalMode} << kStatusQuery
        << Bytes{0xff, 0xf3, 0x5a, 0x01, 0x02, 0x00, 0x02, 0x01, 0x00};
    QTest::newRow("the motor map answers the map before it")
        << kRest << kDualShock2 << QList<Bytes>{kEnterConfig, kMotorMap} << kMotorMap
        << Bytes{0xff, 0xf3, 0x5a, 0x00, 0x01, 0xff, 0xff, 0xff, 0xff};
    QTest::newRow("digital pad: the answer format changes nothing")
        << kButtonsAndSticks << kDigital << configured(kAnalogueLocked, true) << longPoll()
        << Bytes{0xff, 0x41, 0x5a, 0xfe, 0x7f} + Bytes(16, 0xff);
}

void TestPadModel::answersTransactions()
{
    QFETCH(QByteArray, report);
    QFETCH(PadKind, kind);
    QFETCH(QList<Bytes>, before);
    QFETCH(Bytes, command);
    QFETCH(Bytes, reply);

    PadModel pad(report);
    pad.setKind(kind);
    for (const Bytes& earlier : before)
        transaction(pad, earlier);
    QCOMPARE(transaction(pad, command), reply);
}

void TestPadModel::acknowledgesAllButTheLastByte_data()
{
    QTest::addColumn<PadKind>("kind");
    QTest::addColumn<PadModel::Fault>("fault");
    QTest::addColumn<bool>("plugged");
    QTest::addColumn<QList<Bytes>>("before");
    QTest::addColumn<Bytes>("command");
    QTest::addColumn<QList<bool>>("acks");

    const auto ds2 = PadKind::DualShock2;
    const auto none = PadModel::Fault::None;
    const Bytes poll21 = longPoll();
    QTest::newRow("digital: 5 bytes, the 4 before the last")
        << ds2 << none << true << QList<Bytes>{} << poll21 << acksFor(range(4), 21);
    QTest::newRow("analogue: 9 bytes") << ds2 << none << true << configured(kAnalogueLocked, false)
                                       << poll21 << acksFor(range(8), 21);
    QTest::newRow("pressures: 21 bytes") << ds2 << none << true << configured(kAnalogueLocked, true)
                                         << poll21 << acksFor(range(20), 21);
    QTest::newRow("configuration: 9 bytes") << ds2 << none << true << QList<Bytes>{kEnterConfig}
                                            << kStatusQuery << acksFor(range(8), 9);
    QTest::newRow("a command it does not know: the address byte only")
        << ds2 << none << true << QList<Bytes>{} << kStatusQuery << acksFor({0}, 9);
    QTest::newRow("another address: none")
        << ds2 << none << true << QList<Bytes>{} << Bytes{0x81, 0x42, 0, 0, 0} << acksFor({}, 5);
    QTest::newRow("unplugged: none")
        << ds2 << none << false << QList<Bytes>{} << poll21 << acksFor({}, 21);
    QTest::newRow("short: lets go after two data bytes")
        << ds2 << PadModel::Fault::Short << true << configured(kAnalogueLocked, true) << poll21
        << acksFor(range(4), 21);
    QTest::newRow("dropped 0x5A: still acknowledges")
        << ds2 << PadModel::Fault::Drop5A << true << configured(kAnalogueLocked, false) << poll21
        << acksFor(range(8), 21);
}

void TestPadModel::acknowledgesAllButTheLastByte()
{
    QFETCH(PadKind, kind);
    QFETCH(PadModel::Fault, fault);
    QFETCH(bool, plugged);
    QFETCH(QList<Bytes>, before);
    QFETCH(Bytes, command);
    QFETCH(QList<bool>, acks);

    PadModel pad(kRest);
    pad.setKind(kind);
    for (const Bytes& earlier : before)
        transaction(pad, earlier);
    pad.setFault(fault);
    pad.setConnected(plugged);
    QList<bool> got;
    const Bytes reply = transaction(pad, command, &got);
    QCOMPARE(got, acks);
    // What a pad does not acknowledge it does not drive either.
    const qsizetype last = acks.lastIndexOf(true) + 1;
    for (qsizetype i = last + 1; i < reply.size(); ++i)
        QCOMPARE(reply[i], 0xff);
}

void TestPadModel::pressuresAndTheButtonsTheyPress_data()
{
    QTest::addColumn<QList<int>>("pressures");
    QTest::addColumn<QByteArray>("report");
    QTest::addColumn<int>("pressedLevel");
    QTest::addColumn<Bytes>("data"); // the 18 data bytes of the poll

    const Bytes sticks = {0x80, 0x80, 0x80, 0x80};
    QTest::newRow("each pressure in its place, a button with one above 0 pressed")
        << kPressures << kRest
        << 0xff
        // Right, Up, Down pressed, Left (0) not; every button of the second byte.
        << Bytes{0x8f, 0x00} + sticks + Bytes(kPressures);
    QTest::newRow("pressure 1 is pressed, 0 is not")
        << QList<int>{0, 0, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0} << kRest << 0xff
        << Bytes{0xef, 0xff} + sticks + Bytes{0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    QTest::newRow("a button pressed in the report reads the pressed level")
        << QList<int>(12, 0) << QByteArray("\x73\x5a\xdf\xbf\x80\x80\x80\x80", 8) << 0x40
        << Bytes{0xdf, 0xbf} + sticks + Bytes{0x40, 0, 0, 0, 0, 0, 0x40, 0, 0, 0, 0, 0};
    QTest::newRow("R2 and L2 at the end")
        << QList<int>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xaa, 0xbb} << kRest << 0xff
        << Bytes{0xff, 0xfc} + sticks + Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xaa, 0xbb};
}

void TestPadModel::pressuresAndTheButtonsTheyPress()
{
    QFETCH(QList<int>, pressures);
    QFETCH(QByteArray, report);
    QFETCH(int, pressedLevel);
    QFETCH(Bytes, data);

    PadModel pad(report);
    for (int i = 0; i < PadModel::kPressureCount; ++i)
        pad.setPressure(i, std::uint8_t(pressures[i]));
    pad.setPressedLevel(std::uint8_t(pressedLevel));
    for (const Bytes& step : configured(kAnalogueLocked, true))
        transaction(pad, step);
    QCOMPARE(transaction(pad, longPoll()), (Bytes{0xff, 0x79, 0x5a} + data));
    // The digital answer carries the same buttons.
    pad.resetToDigital();
    QCOMPARE(transaction(pad, kPoll).mid(3, 2), data.mid(0, 2));
}

void TestPadModel::motorsFollowTheMappedBytes_data()
{
    QTest::addColumn<PadKind>("kind");
    QTest::addColumn<Bytes>("map");
    QTest::addColumn<int>("small"); // the poll's data bytes 0 and 1
    QTest::addColumn<int>("large");
    QTest::addColumn<bool>("smallOn");
    QTest::addColumn<int>("largeValue");

    const auto ds2 = PadKind::DualShock2;
    QTest::newRow("the usual map") << ds2 << kMotorMap << 0x01 << 0x80 << true << 0x80;
    QTest::newRow("small motor: bit 0 only") << ds2 << kMotorMap << 0xfe << 0xff << false << 0xff;
    QTest::newRow("no map: neither turns")
        << ds2 << Bytes{0x01, 0x4d, 0, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff} << 0x01 << 0x80 << false
        << 0;
    QTest::newRow("map swapped") << ds2 << Bytes{0x01, 0x4d, 0, 0x01, 0x00, 0xff, 0xff, 0xff, 0xff}
                                 << 0x60 << 0x01 << true << 0x60;
    QTest::newRow("DualShock") << PadKind::DualShock << kMotorMap << 0x01 << 0x50 << true << 0x50;
    QTest::newRow("digital pad: no motors")
        << PadKind::Digital << kMotorMap << 0x01 << 0x80 << false << 0;
}

void TestPadModel::motorsFollowTheMappedBytes()
{
    QFETCH(PadKind, kind);
    QFETCH(Bytes, map);
    QFETCH(int, small);
    QFETCH(int, large);
    QFETCH(bool, smallOn);
    QFETCH(int, largeValue);

    PadModel pad(kRest);
    pad.setKind(kind);
    int changes = 0;
    pad.onMotorsChanged = [&changes] {
        ++changes;
    };
    for (const Bytes& step : {kPoll, kEnterConfig, kAnalogueLocked, map, kExitConfig})
        transaction(pad, step);
    QCOMPARE(changes, 0);
    transaction(pad, longPoll(small, large));
    QCOMPARE(pad.motorSmall(), smallOn);
    QCOMPARE(int(pad.motorLarge()), largeValue);
    const int expectedChanges = smallOn || largeValue != 0 ? 1 : 0;
    QCOMPARE(changes, expectedChanges);
    // The same values again are no change; unplugging stops both.
    transaction(pad, longPoll(small, large));
    QCOMPARE(changes, expectedChanges);
    pad.setConnected(false);
    QVERIFY(!pad.motorSmall());
    QCOMPARE(int(pad.motorLarge()), 0);
}

void TestPadModel::analogButtonAndResetSwitchPressureOff_data()
{
    QTest::addColumn<QList<Bytes>>("before");
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<int>("id");

    QTest::newRow("unlocked with pressures: the Analog button goes digital")
        << configured(kAnalogueUnlocked, true) << "button" << true << 0x41;
    QTest::newRow("unlocked digital: the Analog button goes analogue without pressures")
        << QList<Bytes>{kEnterConfig, kDigitalUnlocked, kAllBytes, kDigitalUnlocked, kExitConfig}
        << "button" << true << 0x73;
    QTest::newRow("locked: the Analog button does nothing")
        << configured(kAnalogueLocked, true) << "button" << false << 0x79;
    QTest::newRow("locked: a reset goes digital all the same")
        << configured(kAnalogueLocked, true) << "reset" << true << 0x41;
    QTest::newRow("unplugged and plugged in: digital")
        << configured(kAnalogueLocked, true) << "replug" << true << 0x41;
}

void TestPadModel::analogButtonAndResetSwitchPressureOff()
{
    QFETCH(QList<Bytes>, before);
    QFETCH(QString, action);
    QFETCH(bool, changed);
    QFETCH(int, id);

    PadModel pad(kRest);
    for (const Bytes& step : before)
        transaction(pad, step);
    if (action == "button") {
        QCOMPARE(pad.pressAnalogButton(), changed);
    } else if (action == "reset") {
        pad.resetToDigital();
    } else {
        pad.setConnected(false);
        pad.setConnected(true);
    }
    QCOMPARE(transaction(pad, longPoll())[1], id);
    QCOMPARE(pad.pressureMode(), id == 0x79);
    // A pad that was reset has lost its motor map too.
    if (action != "button") {
        transaction(pad, longPoll(1, 0xff));
        QVERIFY(!pad.motorSmall());
    }
}

void TestPadModel::aClockAboveTheLimitGarblesTheAnswer()
{
    PadModel pad(kRest);
    pad.setMaxClockHz(250000);
    pad.setBusClockHz(250000);
    for (const Bytes& step : configured(kAnalogueLocked, false))
        transaction(pad, step);
    QList<bool> acks;
    QCOMPARE(transaction(pad, kPoll, &acks),
             (Bytes{0xff, 0x73, 0x5a, 0xff, 0xff, 0x80, 0x80, 0x80, 0x80}));
    QCOMPARE(acks, acksFor(range(8), 9));

    pad.setBusClockHz(500000);
    acks.clear();
    const Bytes garbled = transaction(pad, kPoll, &acks);
    QCOMPARE(acks, QList<bool>(9, false));
    QVERIFY(garbled[1] != 0x73);
    QVERIFY(garbled[2] != 0x5a);
    // Nor does it take configuration it cannot read.
    for (const Bytes& step : {kEnterConfig, kDigitalMode, kExitConfig})
        transaction(pad, step);
    pad.setBusClockHz(125000);
    QCOMPARE(transaction(pad, kPoll)[1], 0x73);
}

void TestPadModel::anAnswerCutShortIsNoticed_data()
{
    QTest::addColumn<QList<Bytes>>("before");
    QTest::addColumn<int>("clocked");
    QTest::addColumn<bool>("buttonMidway"); // the Analog button pressed after the ID went out
    QTest::addColumn<int>("cutAt");         // 0: not cut
    QTest::addColumn<int>("id");

    const QList<Bytes> pressure = configured(kAnalogueLocked, true);
    const QList<Bytes> unlocked = configured(kAnalogueUnlocked, false);
    QTest::newRow("pressures read for 9 bytes") << pressure << 9 << false << 9 << 0x79;
    QTest::newRow("pressures read for 20 bytes") << pressure << 20 << false << 20 << 0x79;
    QTest::newRow("pressures read whole") << pressure << 21 << false << 0 << 0x79;
    QTest::newRow("digital read whole") << QList<Bytes>{} << 5 << false << 0 << 0x41;
    QTest::newRow("digital read for 4") << QList<Bytes>{} << 4 << false << 4 << 0x41;
    QTest::newRow("the ID announced 9, the pad turned digital meanwhile")
        << unlocked << 9 << true << 0 << 0x73;
    QTest::newRow("the ID announced 9, read for 5 after the button")
        << unlocked << 5 << true << 5 << 0x73;
}

void TestPadModel::anAnswerCutShortIsNoticed()
{
    QFETCH(QList<Bytes>, before);
    QFETCH(int, clocked);
    QFETCH(bool, buttonMidway);
    QFETCH(int, cutAt);
    QFETCH(int, id);

    PadModel pad(kRest);
    for (const Bytes& step : before)
        transaction(pad, step);
    pad.select();
    for (int i = 0; i < clocked; ++i) {
        pad.exchange(i == 0 ? 0x01 : i == 1 ? 0x42 : 0x00);
        if (i == 2 && buttonMidway)
            QVERIFY(pad.pressAnalogButton());
    }
    pad.deselect();
    const auto cut = pad.cutShort();
    QCOMPARE(cut.has_value(), cutAt != 0);
    if (cut) {
        QCOMPARE(cut->clocked, cutAt);
        QCOMPARE(cut->announced, 3 + 2 * (id & 0x0f));
        QCOMPARE(int(cut->id), id);
    }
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

// Each kind's poll answer, written by hand from the public description of the device: the ID
// and its length, the buttons where the device has them, its fields at rest or as set.
void TestPadModel::answersAsItsKind_data()
{
    QTest::addColumn<PadKind>("kind");
    QTest::addColumn<QByteArray>("report");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<Bytes>("reply");
    const QByteArray circle("\x41\x5a\xff\xdf\x80\x80\x80\x80", 8);
    const QByteArray crossAndL3("\x41\x5a\xfd\xbf\x10\x20\x30\x40", 8);
    const QByteArray leftAndRight("\x41\x5a\x5f\xff\x80\x80\x80\x80", 8);
    QTest::newRow("neGcon at rest: twist centred, I, II and L out")
        << PadKind::NeGcon << kRest << QStringList{}
        << Bytes{0xff, 0x23, 0x5a, 0xff, 0xff, 0x80, 0x00, 0x00, 0x00};
    QTest::newRow("neGcon: A is the circle's bit, twist and I as set")
        << PadKind::NeGcon << circle << QStringList{"twist=200", "i=30"}
        << Bytes{0xff, 0x23, 0x5a, 0xff, 0xdf, 0xc8, 0x1e, 0x00, 0x00};
    QTest::newRow("neGcon has no cross: its bit stays released")
        << PadKind::NeGcon << crossAndL3 << QStringList{}
        << Bytes{0xff, 0x23, 0x5a, 0xff, 0xff, 0x80, 0x00, 0x00, 0x00};
    QTest::newRow("analog joystick: sticks from the report, no L3")
        << PadKind::AnalogJoystick << crossAndL3 << QStringList{}
        << Bytes{0xff, 0x53, 0x5a, 0xff, 0xbf, 0x10, 0x20, 0x30, 0x40};
    QTest::newRow("mouse: bits 8 and 9 read 0, signed movement")
        << PadKind::Mouse << kRest << QStringList{"dx=-3", "dy=4"}
        << Bytes{0xff, 0x12, 0x5a, 0xff, 0xfc, 0xfd, 0x04};
    QTest::newRow("Jogcon: the dial two steps back")
        << PadKind::Jogcon << kRest << QStringList{"dial=-2"}
        << Bytes{0xff, 0xe3, 0x5a, 0xff, 0xff, 0xfe, 0xff, 0xfc, 0xff};
    QTest::newRow("Konami gun: buttons only")
        << PadKind::KonamiGun << kRest << QStringList{} << Bytes{0xff, 0x31, 0x5a, 0xff, 0xff};
    QTest::newRow("GunCon at rest: no light")
        << PadKind::GunCon << kRest << QStringList{}
        << Bytes{0xff, 0x63, 0x5a, 0xff, 0xff, 0x01, 0x00, 0x0a, 0x00};
    QTest::newRow("GunCon aimed, trigger held")
        << PadKind::GunCon << circle << QStringList{"x=300", "y=100"}
        << Bytes{0xff, 0x63, 0x5a, 0xff, 0xdf, 0x2c, 0x01, 0x64, 0x00};
    QTest::newRow("dance mat: left and right at once")
        << PadKind::DanceMat << leftAndRight << QStringList{}
        << Bytes{0xff, 0x41, 0x5a, 0x5f, 0xff};
    QTest::newRow("guitar: left held for ever, blue fret, whammy at rest")
        << PadKind::Guitar << crossAndL3 << QStringList{}
        << Bytes{0xff, 0x73, 0x5a, 0x7f, 0xbf, 0xff, 0xff, 0xff, 0x80};
    QTest::newRow("an unknown device: its ID, its length, nothing decoded")
        << PadKind::Unrecognised << kRest << QStringList{}
        << Bytes{0xff, 0x96, 0x5a, 0xff, 0xff, 0xff, 0xff, 0xff,
                 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff};
}

void TestPadModel::answersAsItsKind()
{
    QFETCH(PadKind, kind);
    QFETCH(QByteArray, report);
    QFETCH(QStringList, fields);
    QFETCH(Bytes, reply);
    PadModel pad(report);
    QVERIFY(pad.setKind(kind));
    for (const QString& field : fields) {
        const QStringList parts = field.split(u'=');
        QVERIFY(pad.setField(parts[0].toLatin1(), parts[1].toInt()));
    }
    Bytes poll = kPoll;
    poll.resize(reply.size(), 0);
    QList<bool> acks;
    QCOMPARE(transaction(pad, poll, &acks), reply);
    // Acknowledged every byte but its last, whatever its length.
    QCOMPARE(acks, acksFor(range(int(reply.size()) - 1), int(reply.size())));
    // The kind takes no configuration: it stays as it is.
    transaction(pad, kEnterConfig);
    QCOMPARE(transaction(pad, poll), reply);
}

// The model and the decoders read the same table: what the model sends for a kind is read back
// as that kind, wherever its answer tells it.
void TestPadModel::kindsAreReadBackAsThemselves()
{
    const QByteArray leftAndRight("\x41\x5a\x5f\xff\x80\x80\x80\x80", 8);
    for (const PadKindRow& row : padKinds()) {
        PadModel pad(row.sign == KindSign::OppositeArrows ? leftAndRight : kRest);
        if (!pad.setKind(row.kind) || row.configurable)
            continue;
        Bytes poll = kPoll;
        poll.resize(3 + kPadDataMax, 0);
        const Bytes reply = transaction(pad, poll);
        QByteArray padBytes;
        for (int i = 1; i < reply.size(); ++i)
            padBytes.append(char(reply[i]));
        const PadReading reading = readPad(padBytes);
        const PadKind expected =
            row.sign == KindSign::NeverFromAnswer ? answerKind(row.id, reading.data) : row.kind;
        QVERIFY2(reading.kind == expected, row.key);
        const PadKindRow& read = padKindRow(expected);
        QCOMPARE(int(reading.fields.size()), int(read.fields.size()));
        for (const PadField& field : read.fields)
            QVERIFY2(reading.field(field.key), field.key);
    }
}

namespace
{
// Slot A a digital pad, B a DualShock (digital at power-up, so ID 0x41 too until configured:
// made analog here), C empty, D a mouse.
std::unique_ptr<PadModel> tapWithFourKinds()
{
    auto socket = std::make_unique<PadModel>(kRest);
    auto tap = std::make_unique<MultitapModel>();
    auto a = std::make_unique<PadModel>(QByteArray("\x41\x5a\xfe\xff\x80\x80\x80\x80", 8));
    a->setKind(PadKind::Digital);
    auto b = std::make_unique<PadModel>(kButtonsAndSticks);
    b->setKind(PadKind::DualShock);
    auto d = std::make_unique<PadModel>(kRest);
    d->setKind(PadKind::Mouse);
    d->setField("dx", -2);
    tap->setPad(0, std::move(a));
    tap->setPad(1, std::move(b));
    tap->setPad(3, std::move(d));
    socket->setMultitap(std::move(tap));
    for (const Bytes& step : QList<Bytes>{kEnterConfig, kAnalogueLocked, kExitConfig}) {
        Bytes toB = step;
        toB[0] = 0x02;
        transaction(*socket, toB);
    }
    return socket;
}

Bytes tapPoll(int address, int tap)
{
    Bytes poll(3 + 32, 0);
    poll[0] = address;
    poll[1] = 0x42;
    poll[2] = tap;
    return poll;
}

Bytes filled(Bytes bytes, int length)
{
    while (bytes.size() < length)
        bytes.append(0xff);
    return bytes;
}
} // namespace

void TestPadModel::multitapAnswersEachSlotAndTheLongAnswer()
{
    const auto tapped = tapWithFourKinds();
    PadModel& socket = *tapped;
    const Bytes slotA = filled({0xff, 0x41, 0x5a, 0xfe, 0xff}, 35);
    // Asking for the long answer changes nothing in the answer that asks.
    QCOMPARE(transaction(socket, tapPoll(0x01, 0x01)), slotA);
    QList<bool> acks;
    const Bytes longAnswer = {0xff, 0x80, 0x5a, 0x41, 0x5a, 0xfe, 0xff, 0xff, 0xff, 0xff, 0xff, // A
                              0x73, 0x5a, 0xfe, 0x7f, 0x10, 0x20, 0x30, 0x40,                   // B
                              0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,                   // C
                              0x12, 0x5a, 0xff, 0xfc, 0xfe, 0x00, 0xff, 0xff};                  // D
    QCOMPARE(transaction(socket, tapPoll(0x01, 0x00), &acks), longAnswer);
    QCOMPARE(acks, acksFor(range(34), 35));
    // Toggled off, the next is slot A's own again.
    QCOMPARE(transaction(socket, tapPoll(0x01, 0x00)), slotA);
    // An address of 0n reaches slot n alone, at its own length.
    QCOMPARE(transaction(socket, tapPoll(0x02, 0x00)).mid(0, 9),
             (Bytes{0xff, 0x73, 0x5a, 0xfe, 0x7f, 0x10, 0x20, 0x30, 0x40}));
    QCOMPARE(transaction(socket, tapPoll(0x04, 0x00)).mid(0, 7),
             (Bytes{0xff, 0x12, 0x5a, 0xff, 0xfc, 0xfe, 0x00}));
    acks.clear();
    QCOMPARE(transaction(socket, tapPoll(0x03, 0x00), &acks), Bytes(35, 0xff));
    QCOMPARE(acks, QList<bool>(35, false));
}

void TestPadModel::multitapRequestEveryTimeGivesGarbageBetween()
{
    const auto tapped = tapWithFourKinds();
    PadModel& socket = *tapped;
    transaction(socket, tapPoll(0x01, 0x01));
    QCOMPARE(transaction(socket, tapPoll(0x01, 0x01))[1], 0x80);
    QList<bool> acks;
    // HiZ, 0x80, 0x5A, the low byte of slot A's ID, and no more.
    QCOMPARE(transaction(socket, tapPoll(0x01, 0x01), &acks), filled({0xff, 0x80, 0x5a, 0x41}, 35));
    QCOMPARE(acks, acksFor({0, 1, 2}, 35));
    QCOMPARE(transaction(socket, tapPoll(0x01, 0x01)).mid(0, 4), (Bytes{0xff, 0x80, 0x5a, 0x41}));
}

void TestPadModel::multitapSlotUnpluggedAndBack()
{
    const auto tapped = tapWithFourKinds();
    PadModel& socket = *tapped;
    socket.multitap()->pad(1)->setConnected(false);
    transaction(socket, tapPoll(0x01, 0x01));
    Bytes answer = transaction(socket, tapPoll(0x01, 0x00));
    QCOMPARE(answer.mid(11, 8), Bytes(8, 0xff));
    socket.multitap()->pad(1)->setConnected(true);
    transaction(socket, tapPoll(0x01, 0x01));
    answer = transaction(socket, tapPoll(0x01, 0x00));
    // Back at power-up: digital.
    QCOMPARE(answer.mid(11, 8), (Bytes{0x41, 0x5a, 0xfe, 0x7f, 0xff, 0xff, 0xff, 0xff}));
    // With slot A gone the request cannot be sent: the access ends after its first byte.
    socket.multitap()->pad(0)->setConnected(false);
    transaction(socket, tapPoll(0x01, 0x01));
    QCOMPARE(transaction(socket, tapPoll(0x01, 0x00)), Bytes(35, 0xff));
}

// A DualShock 2 pulled out and a mouse plugged in: the next answers are the mouse's, at its own
// length, and read as a mouse's.
void TestPadModel::aPadSwappedForAnotherKind()
{
    PadModel pad(kRest);
    for (const Bytes& step : configured(kAnalogueLocked, false))
        transaction(pad, step);
    QCOMPARE(transaction(pad, kPoll),
             (Bytes{0xff, 0x73, 0x5a, 0xff, 0xff, 0x80, 0x80, 0x80, 0x80}));
    pad.setConnected(false);
    QCOMPARE(transaction(pad, kPoll), Bytes(9, 0xff));
    QVERIFY(pad.setKind(PadKind::Mouse));
    pad.setConnected(true);
    const Bytes reply = transaction(pad, kPoll);
    QCOMPARE(reply, (Bytes{0xff, 0x12, 0x5a, 0xff, 0xfc, 0x00, 0x00, 0xff, 0xff}));
    QByteArray padBytes;
    for (int i = 1; i < 7; ++i)
        padBytes.append(char(reply[i]));
    QCOMPARE(readPad(padBytes).kind, PadKind::Mouse);
    // The mouse takes no configuration: the adapter's attempt leaves it a mouse.
    for (const Bytes& step : configured(kAnalogueLocked, true))
        transaction(pad, step);
    QCOMPARE(transaction(pad, kPoll), reply);
}

QTEST_GUILESS_MAIN(TestPadModel)
#include "tst_pad_model.moc"
