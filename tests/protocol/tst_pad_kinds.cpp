// SPDX-License-Identifier: MIT
#include "answer_text.h"
#include "pad_fields.h"
#include "pad_kinds.h"

#include <QSet>

#include <QTest>
#include <algorithm>

// The byte tables below are written by hand from the public descriptions of each device's answer
// (the ID, 0x5A and the data), not from the kinds table, so that a wrong row shows.

Q_DECLARE_METATYPE(PadKind)

namespace
{
QString pressedText(const PadReading& reading)
{
    QStringList names;
    for (const char* name : reading.pressed)
        names << QString::fromLatin1(name);
    return names.join(u' ');
}

QString fieldsText(const PadReading& reading)
{
    QStringList fields;
    for (const FieldValue& field : reading.fields)
        fields << QStringLiteral("%1=%2").arg(QLatin1String(field.key)).arg(field.value);
    return fields.join(u' ');
}
} // namespace

class TestPadKinds : public QObject
{
    Q_OBJECT

private slots:
    void readsEachKind_data()
    {
        QTest::addColumn<QByteArray>("padBytes");
        QTest::addColumn<PadKind>("kind");
        QTest::addColumn<QString>("pressed");
        QTest::addColumn<QString>("fields");

        QTest::newRow("digital pad, Start")
            << byteList({0x41, 0x5a, 0xf7, 0xff}) << PadKind::Digital << "start"
            << "";
        QTest::newRow("DualShock, sticks")
            << byteList({0x73, 0x5a, 0xff, 0xff, 0x80, 0x80, 0x00, 0xff}) << PadKind::DualShock
            << ""
            << "rx=128 ry=128 lx=0 ly=255";
        QTest::newRow("DualShock 2, cross at full pressure")
            << byteList({0x79, 0x5a, 0xff, 0xbf, 0x80, 0x80, 0x80, 0x80, 0, 0,
                         0,    0,    0,    0,    0xff, 0,    0,    0,    0, 0})
            << PadKind::DualShock2 << "cross"
            << "rx=128 ry=128 lx=128 ly=128 right=0 left=0 up=0 down=0 triangle=0 circle=0 "
               "cross=255 square=0 l1=0 r1=0 l2=0 r2=0";
        QTest::newRow("analog joystick, Select and a stick at its corner")
            << byteList({0x53, 0x5a, 0xfe, 0xff, 0x00, 0xff, 0x80, 0x80}) << PadKind::AnalogJoystick
            << "select"
            << "rx=0 ry=255 lx=128 ly=128";
        // neGcon: Start in bit 3, R/B/A in bits 11/12/13; twist, then I, II and L.
        QTest::newRow("neGcon, Start and A, I pressed in")
            << byteList({0x23, 0x5a, 0xf7, 0xdf, 0x80, 0xff, 0x00, 0x40}) << PadKind::NeGcon
            << "start a"
            << "twist=128 i=255 ii=0 l=64";
        QTest::newRow("neGcon, R and B")
            << byteList({0x23, 0x5a, 0xff, 0xe7, 0x7f, 0, 0, 0}) << PadKind::NeGcon << "r b"
            << "twist=127 i=0 ii=0 l=0";
        QTest::newRow("Jogcon, dial back two, turned right")
            << byteList({0xe3, 0x5a, 0xff, 0xff, 0xfe, 0xff, 0x02, 0x00}) << PadKind::Jogcon << ""
            << "dial=-2 turned-left=0 turned-right=1";
        QTest::newRow("Jogcon, the 5-halfword ID")
            << byteList({0xe5, 0x5a, 0xff, 0x7f, 0x10, 0x00, 0x01, 0x00, 0x00, 0x00})
            << PadKind::Jogcon << "square"
            << "dial=16 turned-left=1 turned-right=0";
        // Mouse: bits 8-9 read 0, right button bit 10, left bit 11; then signed X and Y.
        QTest::newRow("mouse, left button, right and up")
            << byteList({0x12, 0x5a, 0xff, 0xf4, 0x05, 0xfb}) << PadKind::Mouse << "left"
            << "dx=5 dy=-5";
        QTest::newRow("mouse at rest")
            << byteList({0x12, 0x5a, 0xff, 0xfc, 0x00, 0x00}) << PadKind::Mouse << ""
            << "dx=0 dy=0";
        QTest::newRow("mouse, right button, farthest left")
            << byteList({0x12, 0x5a, 0xff, 0xf8, 0x80, 0x7f}) << PadKind::Mouse << "right"
            << "dx=-128 dy=127";
        // Konami gun: Start bit 3, back bit 14, trigger bit 15; no coordinates.
        QTest::newRow("Konami gun, Start and trigger")
            << byteList({0x31, 0x5a, 0xf7, 0x7f}) << PadKind::KonamiGun << "start trigger"
            << "";
        // GunCon: A bit 3, trigger bit 13, B bit 14; X and Y as halfwords.
        QTest::newRow("GunCon, trigger, aimed")
            << byteList({0x63, 0x5a, 0xff, 0xdf, 0x4d, 0x00, 0x19, 0x00}) << PadKind::GunCon
            << "trigger"
            << "x=77 y=25";
        QTest::newRow("GunCon, no light")
            << byteList({0x63, 0x5a, 0xf7, 0xbf, 0x01, 0x00, 0x0a, 0x00}) << PadKind::GunCon
            << "a b"
            << "x=1 y=10";
        QTest::newRow("GunCon, far right, low")
            << byteList({0x63, 0x5a, 0xff, 0xff, 0xcd, 0x01, 0x27, 0x01}) << PadKind::GunCon << ""
            << "x=461 y=295";
        QTest::newRow("dance mat, left and right at once")
            << byteList({0x41, 0x5a, 0x5f, 0xff}) << PadKind::DanceMat << "right left"
            << "";
        QTest::newRow("dance mat, up and down, analog ID")
            << byteList({0x73, 0x5a, 0xaf, 0xff, 0x80, 0x80, 0x80, 0x80}) << PadKind::DanceMat
            << "up down"
            << "";
        QTest::newRow("configuration mode")
            << byteList({0xf3, 0x5a, 0x00, 0x00, 0x02, 0x00, 0x01, 0x00}) << PadKind::Config << ""
            << "";
        QTest::newRow("an ID no row has")
            << byteList({0x96, 0x5a, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})
            << PadKind::Unrecognised << ""
            << "";
        QTest::newRow("no pad") << byteList({0xff, 0xff}) << PadKind::None << ""
                                << "";
        QTest::newRow("an answer cut short keeps what came")
            << byteList({0x73, 0x5a, 0xff, 0xff, 0x80}) << PadKind::DualShock << ""
            << "rx=128";
        QTest::newRow("bytes past the ID's length are not the pad's")
            << byteList({0x12, 0x5a, 0xff, 0xfc, 0x01, 0x02, 0x55, 0x55}) << PadKind::Mouse << ""
            << "dx=1 dy=2";
    }
    void readsEachKind()
    {
        QFETCH(QByteArray, padBytes);
        QFETCH(PadKind, kind);
        QFETCH(QString, pressed);
        QFETCH(QString, fields);
        const PadReading reading = readPad(padBytes);
        QCOMPARE(reading.kind, kind);
        QCOMPARE(reading.id, std::uint8_t(padBytes[0]));
        QCOMPARE(pressedText(reading), pressed);
        QCOMPARE(fieldsText(reading), fields);
    }

    void dataLength_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("length");
        QTest::newRow("digital") << 0x41 << 2;
        QTest::newRow("mouse") << 0x12 << 4;
        QTest::newRow("analog") << 0x73 << 6;
        QTest::newRow("Jogcon's long ID") << 0xe5 << 10;
        QTest::newRow("pressures") << 0x79 << 18;
        QTest::newRow("low nibble F") << 0x9f << 30;
        QTest::newRow("multitap: 0 counts 16 halfwords") << 0x80 << 32;
    }
    void dataLength()
    {
        QFETCH(int, id);
        QFETCH(int, length);
        QCOMPARE(padDataLength(std::uint8_t(id)), length);
    }

    void multitapReadsEachSlot()
    {
        // Slot A a digital pad, B an analog pad, C empty (all FF), D a mouse; 8 bytes each.
        const QByteArray answer =
            byteList({0x80, 0x5a}) + byteList({0x41, 0x5a, 0xfe, 0xff, 0xff, 0xff, 0xff, 0xff}) +
            byteList({0x73, 0x5a, 0xff, 0xff, 0x10, 0x20, 0x30, 0x40}) + QByteArray(8, '\xff') +
            byteList({0x12, 0x5a, 0xff, 0xf4, 0x01, 0xff, 0xff, 0xff});
        const PadReading reading = readPad(answer);
        QCOMPARE(reading.kind, PadKind::Multitap);
        QCOMPARE(reading.slotReadings.size(), std::size_t(kMultitapSlots));
        QCOMPARE(reading.slotReadings[0].kind, PadKind::Digital);
        QCOMPARE(pressedText(reading.slotReadings[0]), QStringLiteral("select"));
        QCOMPARE(reading.slotReadings[1].kind, PadKind::DualShock);
        QCOMPARE(fieldsText(reading.slotReadings[1]), QStringLiteral("rx=16 ry=32 lx=48 ly=64"));
        QCOMPARE(reading.slotReadings[2].kind, PadKind::None);
        QCOMPARE(reading.slotReadings[3].kind, PadKind::Mouse);
        QCOMPARE(pressedText(reading.slotReadings[3]), QStringLiteral("left"));
        QCOMPARE(fieldsText(reading.slotReadings[3]), QStringLiteral("dx=1 dy=-1"));
    }

    void multitapCutShortLeavesLaterSlotsEmpty()
    {
        const QByteArray answer =
            byteList({0x80, 0x5a}) + byteList({0x41, 0x5a, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff});
        const PadReading reading = readPad(answer);
        QCOMPARE(reading.slotReadings.size(), std::size_t(kMultitapSlots));
        QCOMPARE(reading.slotReadings[0].kind, PadKind::Digital);
        QCOMPARE(reading.slotReadings[1].kind, PadKind::None);
        QCOMPARE(reading.slotReadings[3].kind, PadKind::None);
    }

    void padKindFromIdAndType_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("type");
        QTest::addColumn<PadKind>("kind");
        QTest::newRow("DualShock in digital mode") << 0x41 << 0x01 << PadKind::DualShock;
        QTest::newRow("DualShock 2 with pressures") << 0x79 << 0x03 << PadKind::DualShock2;
        QTest::newRow("digital pad, no status") << 0x41 << 0xff << PadKind::Digital;
        QTest::newRow("analog, no status") << 0x73 << 0xff << PadKind::DualShock;
        QTest::newRow("type of its own") << 0x73 << 0x00 << PadKind::Unrecognised;
        QTest::newRow("no pad, whatever the type") << 0xff << 0x03 << PadKind::None;
        QTest::newRow("mouse") << 0x12 << 0xff << PadKind::Mouse;
        QTest::newRow("GunCon") << 0x63 << 0xff << PadKind::GunCon;
        QTest::newRow("Konami gun, the seed's poll byte as an ID")
            << 0x31 << 0xff << PadKind::KonamiGun;
        QTest::newRow("keyboard: no row") << 0x96 << 0xff << PadKind::Unrecognised;
    }
    void padKindFromIdAndType()
    {
        QFETCH(int, id);
        QFETCH(int, type);
        QFETCH(PadKind, kind);
        QCOMPARE(padKind(std::uint8_t(id), std::uint8_t(type)), kind);
    }

    // The simulated adapter writes fields with putField and the decoders read them back: every
    // field of every row must come back as it was put, at both ends of its range, and leave the
    // bytes of the fields beside it alone.
    void everyFieldRoundTrips()
    {
        for (const PadKindRow& row : padKinds()) {
            for (const PadField& field : row.fields) {
                const int width = std::popcount(field.mask);
                const int low = field.isSigned ? -(1 << (width - 1)) : 0;
                const int high = field.isSigned ? (1 << (width - 1)) - 1 : (1 << width) - 1;
                for (const int value : {low, high, int(field.rest)}) {
                    QByteArray data(padDataLength(row.id), '\xa5');
                    putField(field, value, data);
                    QCOMPARE(fieldValue(field, data),
                             field.isSigned && value > high ? value - (1 << width) : value);
                    for (int i = 0; i < data.size(); ++i) {
                        if (i < field.offset || i >= field.offset + field.size)
                            QCOMPARE(std::uint8_t(data[i]), std::uint8_t(0xa5));
                    }
                }
            }
        }
    }

    void tableHoldsTogether()
    {
        QSet<QByteArray> keys;
        for (const PadKindRow& row : padKinds()) {
            QVERIFY2(!keys.contains(row.key), row.key);
            keys.insert(row.key);
            QCOMPARE(&padKindRow(row.kind), &row);
            QCOMPARE(padKindNamed(row.key), &row);
            QSet<int> bits;
            for (const KindButton& button : row.buttons) {
                QVERIFY2(!bits.contains(int(button.bit)), row.key);
                bits.insert(int(button.bit));
            }
            for (const PadField& field : row.fields)
                QVERIFY2(field.offset + field.size <= padDataLength(row.id), field.key);
            if (row.sign == KindSign::Id)
                QCOMPARE(answerKind(row.id, QByteArray(padDataLength(row.id), '\xff')), row.kind);
        }
        QCOMPARE(padKindNamed("gamepad"), nullptr);
    }

    void pressuresBelongToTheirButtons()
    {
        // Right, left, up, down, triangle, circle, cross, square, L1, R1, L2, R2.
        const PadButton order[] = {PadButton::Right, PadButton::Left,     PadButton::Up,
                                   PadButton::Down,  PadButton::Triangle, PadButton::Circle,
                                   PadButton::Cross, PadButton::Square,   PadButton::L1,
                                   PadButton::R1,    PadButton::L2,       PadButton::R2};
        QCOMPARE(pressureRows().size(), std::size_t(kPressureCount));
        for (int i = 0; i < kPressureCount; ++i)
            QCOMPARE(pressureRows()[std::size_t(i)].button, order[i]);
        QCOMPARE(QByteArray(pressureRow(PressureButton::L2).name), QByteArray("l2"));
    }

    // Whatever comes, for every ID and every length up to past the longest: the reading keeps to
    // the bytes that came and the length the ID announced, and no field is read past them.
    void anyIdAndLengthIsReadWithinItsBytes()
    {
        for (int id = 0; id < 256; ++id) {
            for (int length = 1; length <= 3 + kPadDataMax + 2; ++length) {
                QByteArray bytes(length, char(0xa5));
                bytes[0] = char(id);
                const PadReading reading = readPad(bytes);
                QCOMPARE(reading.id, std::uint8_t(id));
                const int expected = std::min(std::max(length - 2, 0), padDataLength(id));
                QCOMPARE(int(reading.data.size()), expected);
                const PadKindRow& row = padKindRow(reading.kind);
                for (const FieldValue& value : reading.fields) {
                    const auto field =
                        std::find_if(row.fields.begin(), row.fields.end(), [&](const PadField& f) {
                            return QByteArrayView(f.key) == value.key;
                        });
                    QVERIFY(field != row.fields.end());
                    QVERIFY(field->offset + field->size <= reading.data.size());
                }
            }
        }
    }

    void mouseTrailSumsItsMoves()
    {
        MouseTrail trail;
        trail.add(readPad(byteList({0x12, 0x5a, 0xff, 0xfc, 0x05, 0xfb})));
        trail.add(readPad(byteList({0x12, 0x5a, 0xff, 0xfc, 0x80, 0x02})));
        // Not a mouse's: left out.
        trail.add(readPad(byteList({0x73, 0x5a, 0xff, 0xff, 0x05, 0x05, 0x05, 0x05})));
        QCOMPARE(trail.x(), 5 - 128);
        QCOMPARE(trail.y(), -5 + 2);
        trail.reset();
        QCOMPARE(trail.x(), 0);
    }

    // Each row: a pad's bytes read as a kind its ID does not name, and what that kind's row
    // makes of them; no pad stays no pad.
    void readsAnAnswerAsAnotherKind_data()
    {
        QTest::addColumn<QByteArray>("padBytes");
        QTest::addColumn<PadKind>("as");
        QTest::addColumn<PadKind>("kind");
        QTest::addColumn<QString>("pressed");
        QTest::addColumn<QString>("fields");
        QTest::newRow("an analog answer as a guitar: green, blue, strum up, the left arrow")
            << byteList({0x73, 0x5a, 0x6f, 0xbd, 0x80, 0x80, 0x80, 0x2a}) << PadKind::Guitar
            << PadKind::Guitar << "green blue strum-up guitar"
            << "whammy=42";
        QTest::newRow("a digital answer as a mat: Up and Circle")
            << byteList({0x41, 0x5a, 0xef, 0xdf}) << PadKind::DanceMat << PadKind::DanceMat
            << "up circle"
            << "";
        QTest::newRow("no pad") << byteList({0xff, 0xff, 0xff, 0xff}) << PadKind::Guitar
                                << PadKind::None << ""
                                << "";
    }

    void readsAnAnswerAsAnotherKind()
    {
        QFETCH(QByteArray, padBytes);
        QFETCH(PadKind, as);
        QFETCH(PadKind, kind);
        QFETCH(QString, pressed);
        QFETCH(QString, fields);
        const PadReading reading = readPadAs(padKindRow(as), padBytes);
        QCOMPARE(reading.kind, kind);
        QCOMPARE(pressedText(reading), pressed);
        QCOMPARE(fieldsText(reading), fields);
        QCOMPARE(reading.data, padBytes.mid(2, padDataLength(std::uint8_t(padBytes[0]))));
    }
};

QTEST_APPLESS_MAIN(TestPadKinds)
#include "tst_pad_kinds.moc"
