// SPDX-License-Identifier: MIT
#include "adapter_answers.h"
#include "adapter_frames.h"
#include "answer_text.h"

#include <QTest>

namespace
{
AdapterFrame frame(AdapterCommand command, const QByteArray& payload)
{
    return {static_cast<std::uint8_t>(command), payload};
}

using Pressures = std::array<std::uint8_t, kPressureCount>;
using MaybePressures = std::optional<Pressures>;
using MaybeSignature = std::optional<AdapterSignature>;
using MaybePadInfo = std::optional<PadInfo>;
} // namespace

Q_DECLARE_METATYPE(AdapterFrame)
Q_DECLARE_METATYPE(MaybePressures)
Q_DECLARE_METATYPE(MaybeSignature)
Q_DECLARE_METATYPE(MaybePadInfo)
Q_DECLARE_METATYPE(PadKind)
Q_DECLARE_METATYPE(PollDamage)

class TestAdapterAnswers : public QObject
{
    Q_OBJECT

private slots:
    void hello_data()
    {
        QTest::addColumn<AdapterFrame>("frame");
        QTest::addColumn<MaybeSignature>("signature");
        QTest::newRow("version 1")
            << frame(AdapterCommand::Hello, signaturePayload(1, 0x3f, 0x0e, 2))
            << MaybeSignature(AdapterSignature{1, 0x3f, 0x0e, BusClock::Khz250});
        QTest::newRow("a later version's longer signature")
            << frame(AdapterCommand::Hello, signaturePayload(2, 0x7f, 0x0f, 0) + "more")
            << MaybeSignature(AdapterSignature{2, 0x7f, 0x0f, BusClock::Khz62_5});
        QTest::newRow("version 1 must be 10 bytes")
            << frame(AdapterCommand::Hello, signaturePayload(1) + "x") << MaybeSignature();
        QTest::newRow("another name")
            << frame(AdapterCommand::Hello, "PSXPAX" + signaturePayload().mid(6))
            << MaybeSignature();
        QTest::newRow("version 0")
            << frame(AdapterCommand::Hello, signaturePayload(0)) << MaybeSignature();
        QTest::newRow("clock out of range")
            << frame(AdapterCommand::Hello, signaturePayload(1, 0x3f, 0x0e, 4)) << MaybeSignature();
        QTest::newRow("another command")
            << frame(AdapterCommand::PadInfo, signaturePayload()) << MaybeSignature();
    }
    void hello()
    {
        QFETCH(AdapterFrame, frame);
        QFETCH(MaybeSignature, signature);
        QCOMPARE(decodeHello(frame), signature);
    }

    void fullPoll_data()
    {
        QTest::addColumn<AdapterFrame>("frame");
        QTest::addColumn<bool>("decoded");
        QTest::addColumn<QByteArray>("seedAnswer");
        QTest::addColumn<MaybePressures>("pressures");
        QTest::addColumn<PollDamage>("damage");
        const QByteArray pressures = byteList({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0xfe, 0xff});
        QTest::newRow("pressure mode")
            << frame(AdapterCommand::FullPoll, byteList({0}) + pressurePadBytes(pressures)) << true
            << byteList({0x79, 0x5a, 0xff, 0xff, 0x80, 0x80, 0x80, 0x80})
            << MaybePressures(Pressures{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0xfe, 0xff})
            << PollDamage::None;
        // Opposite arrows at once (a worn D-pad, or a mat's) do not make the pressures another
        // kind's.
        QTest::newRow("pressure mode, left and right at once")
            << frame(AdapterCommand::FullPoll,
                     byteList({0, 0x79, 0x5a, 0x5f, 0xff, 0x80, 0x80, 0x80, 0x80}) + pressures)
            << true << byteList({0x79, 0x5a, 0x5f, 0xff, 0x80, 0x80, 0x80, 0x80})
            << MaybePressures(Pressures{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0xfe, 0xff})
            << PollDamage::None;
        // A low nibble of 0 counts 16 halfwords: a multitap's four slots.
        QTest::newRow("multitap's long answer")
            << frame(AdapterCommand::FullPoll,
                     byteList({0, 0x80, 0x5a, 0x41, 0x5a, 0xfe, 0xff}) + QByteArray(28, '\xff'))
            << true << byteList({0x80, 0x5a, 0x41, 0x5a, 0xfe, 0xff, 0xff, 0xff})
            << MaybePressures() << PollDamage::None;
        QTest::newRow("an unknown ID of 6 halfwords")
            << frame(AdapterCommand::FullPoll, byteList({0, 0x96, 0x5a}) + QByteArray(12, '\x01'))
            << true << byteList({0x96, 0x5a, 1, 1, 1, 1, 1, 1}) << MaybePressures()
            << PollDamage::None;
        QTest::newRow("longer than a multitap's answer")
            << frame(AdapterCommand::FullPoll, byteList({0, 0x80, 0x5a}) + QByteArray(33, '\xff'))
            << false << QByteArray() << MaybePressures() << PollDamage::None;
        QTest::newRow("analog") << frame(AdapterCommand::FullPoll,
                                         byteList({0, 0x73, 0x5a, 0xfe, 0x7f, 1, 2, 3, 4}))
                                << true << byteList({0x73, 0x5a, 0xfe, 0x7f, 1, 2, 3, 4})
                                << MaybePressures() << PollDamage::None;
        QTest::newRow("digital filled to eight")
            << frame(AdapterCommand::FullPoll, byteList({0, 0x41, 0x5a, 0xef, 0xff})) << true
            << byteList({0x41, 0x5a, 0xef, 0xff, 0xff, 0xff, 0xff, 0xff}) << MaybePressures()
            << PollDamage::None;
        QTest::newRow("no pad") << frame(AdapterCommand::FullPoll,
                                         byteList({kBusNoPad, 0xff, 0xff}))
                                << true << QByteArray(8, '\xff') << MaybePressures()
                                << PollDamage::None;
        // A pad that dropped the 0x5A is counted by the adapter; its bytes are no pressure.
        QTest::newRow("wrong 0x5A")
            << frame(AdapterCommand::FullPoll, byteList({kBusBad5A, 0x79, 0x00})) << true
            << byteList({0x79, 0x00, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}) << MaybePressures()
            << PollDamage::Bad5A;
        QTest::newRow("no ACK: never pressure")
            << frame(AdapterCommand::FullPoll, byteList({kBusNoAck}) + pressurePadBytes(pressures))
            << true << byteList({0x79, 0x5a, 0xff, 0xff, 0x80, 0x80, 0x80, 0x80})
            << MaybePressures() << PollDamage::NoAck;
        // Still the pad's bytes, as far as they go: shown, and marked.
        QTest::newRow("short for its ID")
            << frame(AdapterCommand::FullPoll, byteList({0}) + pressurePadBytes(pressures).left(12))
            << true << byteList({0x79, 0x5a, 0xff, 0xff, 0x80, 0x80, 0x80, 0x80})
            << MaybePressures() << PollDamage::Short;
        QTest::newRow("no ACK on a digital pad")
            << frame(AdapterCommand::FullPoll, byteList({kBusNoAck, 0x41, 0x5a, 0xff, 0xff}))
            << true << byteList({0x41, 0x5a, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff})
            << MaybePressures() << PollDamage::NoAck;
        QTest::newRow("longer than its ID")
            << frame(AdapterCommand::FullPoll, byteList({0, 0x41, 0x5a, 0xff, 0xff, 0xff, 0xff}))
            << false << QByteArray() << MaybePressures() << PollDamage::None;
        QTest::newRow("another command")
            << frame(AdapterCommand::PadInfo, byteList({0, 0x41, 0x5a, 0xff, 0xff})) << false
            << QByteArray() << MaybePressures() << PollDamage::None;
    }
    void fullPoll()
    {
        QFETCH(AdapterFrame, frame);
        QFETCH(bool, decoded);
        QFETCH(QByteArray, seedAnswer);
        QFETCH(MaybePressures, pressures);
        QFETCH(PollDamage, damage);
        const auto poll = decodeFullPoll(frame);
        QCOMPARE(poll.has_value(), decoded);
        if (!poll)
            return;
        QCOMPARE(poll->busResult, static_cast<std::uint8_t>(frame.payload[0]));
        QCOMPARE(poll->padBytes, frame.payload.mid(1));
        QCOMPARE(poll->seedAnswer, decodeAnswer(seedAnswer));
        QCOMPARE(poll->pressures, pressures);
        QCOMPARE(poll->damage(), damage);
        QCOMPARE(poll->damaged(), damage != PollDamage::None);
    }

    void padInfo_data()
    {
        QTest::addColumn<AdapterFrame>("frame");
        QTest::addColumn<MaybePadInfo>("info");
        QTest::addColumn<PadKind>("kind");
        QTest::newRow("DualShock 2 with pressure")
            << frame(AdapterCommand::PadInfo, byteList({0x79, 0x03, 0x01, 2, 1}))
            << MaybePadInfo(PadInfo{0x79, 0x03, 0x01, PadMode::AnalogLocked, true})
            << PadKind::DualShock2;
        QTest::newRow("mode's answer, DualShock digital")
            << frame(AdapterCommand::Mode, byteList({0x41, 0x01, 0x00, 0, 0}))
            << MaybePadInfo(PadInfo{0x41, 0x01, 0x00, PadMode::Digital, false})
            << PadKind::DualShock;
        // An analog pad whose status gives a type of its own, and an LED that reads digital.
        QTest::newRow("analog pad of an unrecognised type")
            << frame(AdapterCommand::PadInfo, byteList({0x73, 0x00, 0x00, 2, 0}))
            << MaybePadInfo(PadInfo{0x73, 0x00, 0x00, PadMode::AnalogLocked, false})
            << PadKind::Unrecognised;
        QTest::newRow("analog pad without a status command")
            << frame(AdapterCommand::PadInfo, byteList({0x73, 0xff, 0xff, 2, 0}))
            << MaybePadInfo(PadInfo{0x73, 0xff, 0xff, PadMode::AnalogLocked, false})
            << PadKind::DualShock;
        QTest::newRow("digital pad")
            << frame(AdapterCommand::PadInfo, byteList({0x41, 0xff, 0xff, 1, 0}))
            << MaybePadInfo(PadInfo{0x41, 0xff, 0xff, PadMode::Analog, false}) << PadKind::Digital;
        QTest::newRow("no pad") << frame(AdapterCommand::PadInfo,
                                         byteList({0xff, 0x03, 0xff, 2, 0}))
                                << MaybePadInfo(
                                       PadInfo{0xff, 0x03, 0xff, PadMode::AnalogLocked, false})
                                << PadKind::None;
        QTest::newRow("mode out of range")
            << frame(AdapterCommand::PadInfo, byteList({0x73, 0x01, 0x01, 3, 0})) << MaybePadInfo()
            << PadKind::None;
        QTest::newRow("pressure out of range")
            << frame(AdapterCommand::PadInfo, byteList({0x73, 0x01, 0x01, 1, 2})) << MaybePadInfo()
            << PadKind::None;
        QTest::newRow("another command")
            << frame(AdapterCommand::Motors, byteList({0x73, 0x01, 0x01, 1, 0})) << MaybePadInfo()
            << PadKind::None;
    }
    void padInfo()
    {
        QFETCH(AdapterFrame, frame);
        QFETCH(MaybePadInfo, info);
        QFETCH(PadKind, kind);
        const auto decoded = decodePadInfo(frame);
        QCOMPARE(decoded, info);
        if (decoded)
            QCOMPARE(decoded->kind(), kind);
    }

    void otherAnswers()
    {
        using M = std::optional<MotorState>;
        QCOMPARE(decodeMotors(frame(AdapterCommand::Motors, byteList({1, 0x5a}))),
                 M(MotorState{true, 0x5a}));
        QCOMPARE(decodeMotors(frame(AdapterCommand::Motors, byteList({2, 0}))), M());
        QCOMPARE(decodeMotors(frame(AdapterCommand::Motors, byteList({0}))), M());

        using B = std::optional<BusClockAnswer>;
        QCOMPARE(decodeBusClock(frame(AdapterCommand::BusClock, byteList({3, 0x0e}))),
                 B(BusClockAnswer{BusClock::Khz500, 0x0e}));
        QCOMPARE(decodeBusClock(frame(AdapterCommand::BusClock, byteList({4, 0x0e}))), B());

        // Little-endian, each count in its own place.
        const BusCounters counts{0x04030201, 2, 0x100, 0x10000, 0x1000000, 0xffffffff};
        using C = std::optional<BusCounters>;
        QCOMPARE(decodeCounters(frame(AdapterCommand::Counters, countersPayload(counts))),
                 C(counts));
        QCOMPARE(decodeCounters(frame(AdapterCommand::CountersReset, countersPayload(counts))),
                 C(counts));
        QCOMPARE(decodeCounters(frame(AdapterCommand::Counters, countersPayload(counts).left(20))),
                 C());
    }

    void pressureNames()
    {
        const QList<QByteArray> names{"right", "left",   "up", "down", "triangle", "circle",
                                      "cross", "square", "l1", "r1",   "l2",       "r2"};
        QCOMPARE(names.size(), kPressureCount);
        for (int i = 0; i < kPressureCount; ++i) {
            const auto button = static_cast<PressureButton>(i);
            QCOMPARE(QByteArray(pressureButtonName(button)), names[i]);
            QCOMPARE(pressureButtonNamed(names[i]), std::optional<PressureButton>(button));
        }
        QCOMPARE(pressureButtonNamed("Right"), std::nullopt);
        QCOMPARE(pressureButtonNamed("select"), std::nullopt);
    }
};

QTEST_APPLESS_MAIN(TestAdapterAnswers)
#include "tst_adapter_answers.moc"
