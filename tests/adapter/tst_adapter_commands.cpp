// SPDX-License-Identifier: MIT
// The firmware's extended commands on the simulated board, byte by byte through its port.
#include "adapter_client.h"
#include "adapter_process.h"

#include <QElapsedTimer>
#include <QTest>
#include <QThread>

using namespace adapter_client;

namespace
{

constexpr std::uint8_t kHello = 0x3f;
constexpr std::uint8_t kFullPoll = 0x50;
constexpr std::uint8_t kPadInfo = 0x49;
constexpr std::uint8_t kMode = 0x4d;
constexpr std::uint8_t kSync = 0x54;
constexpr std::uint8_t kMotors = 0x52;
constexpr std::uint8_t kBusClock = 0x42;
constexpr std::uint8_t kCounters = 0x4b;
constexpr std::uint8_t kCountersReset = 0x6b;
constexpr std::uint8_t kSlotPoll = 0x70;
constexpr std::uint8_t kTapPoll = 0x74;
constexpr std::uint8_t kSlotInfo = 0x69;
constexpr std::uint8_t kSlotMode = 0x6d;
constexpr std::uint8_t kSlotMotors = 0x72;
const QStringList kFourKinds{"--slots", "dualshock2,mouse,negcon,digital"};

const QByteArray kRestSticks = bytes({0x80, 0x80, 0x80, 0x80});
const QStringList kEightMegahertzBoard{"--firmware", PSXPAD_FIRMWARE_BUILT_FOR_8_MHZ, "--clock",
                                       "8000000"};

QByteArray request(std::uint8_t command, std::initializer_list<int> arguments = {})
{
    return QByteArray(1, char(command)) + bytes(arguments);
}

QByteArray signature(int clocks, int clock)
{
    return QByteArray("PSXPAD") + bytes({4, 0xff, clocks, clock});
}

} // namespace

class TestAdapterCommands : public QObject
{
    Q_OBJECT
private slots:
    void everyCommandHasItsFrame_data();
    void everyCommandHasItsFrame();
    void eachSlotKeepsItsOwnMode();
    void pressuresArriveExactly_data();
    void pressuresArriveExactly();
    void pressureKeysSetTheLevelOfPressedButtons();
    void motorsReachThePad_data();
    void motorsReachThePad();
    void watchdogStopsTheMotors_data();
    void watchdogStopsTheMotors();
    void pollsAndCommandsAreAnsweredInOrder_data();
    void pollsAndCommandsAreAnsweredInOrder();
    void pollsKeepTheMotorsRunning();
    void helloStopsTheMotors();
    void padThatComesBackIsConfiguredAgain();
    void longAnswerByteByByteBehindNoise();
    void argumentsMustFollowWithin20Ms_data();
    void argumentsMustFollowWithin20Ms();
    void faultyAnswersAreCounted_data();
    void faultyAnswersAreCounted();
    void aPadTooSlowForTheClockFailsThere();
    void unlockedModeLeavesTheAnalogButtonToTheUser();
    void seedOnlyBuildAnswersOnlyThePoll();
    void firmwareThatCutsTheLongAnswerIsStopped();
};

void TestAdapterCommands::everyCommandHasItsFrame_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("answer");

    const QByteArray analogue = bytes({0x73, 0x5a, 0xff, 0xff}) + kRestSticks;
    QTest::newRow("hello, 16 MHz: 125 to 500 kHz, 125 set")
        << QStringList{} << request(kHello) << frame(kHello, signature(0x0e, 1));
    QTest::newRow("hello, 8 MHz: all four clocks")
        << kEightMegahertzBoard << request(kHello) << frame(kHello, signature(0x0f, 1));
    QTest::newRow("full poll, analogue")
        << QStringList{} << request(kFullPoll) << frame(kFullPoll, bytes({0}) + analogue);
    QTest::newRow("full poll, digital pad") << QStringList{"--pad", "digital"} << request(kFullPoll)
                                            << frame(kFullPoll, bytes({0, 0x41, 0x5a, 0xff, 0xff}));
    QTest::newRow("full poll, no pad: ID and the byte after it")
        << QStringList{"--pad", "none"} << request(kFullPoll)
        << frame(kFullPoll, bytes({0x02, 0xff, 0xff}));
    // Each kind through the firmware, its bytes written by hand from the device's description.
    QTest::newRow("full poll, neGcon: twist, I, II, L")
        << QStringList{"--pad", "negcon", "--field", "twist=127,ii=255"} << request(kFullPoll)
        << frame(kFullPoll, bytes({0, 0x23, 0x5a, 0xff, 0xff, 0x7f, 0x00, 0xff, 0x00}));
    QTest::newRow("full poll, mouse: 4 data bytes, movement signed")
        << QStringList{"--pad", "mouse", "--field", "dx=-1,dy=127"} << request(kFullPoll)
        << frame(kFullPoll, bytes({0, 0x12, 0x5a, 0xff, 0xfc, 0xff, 0x7f}));
    QTest::newRow("full poll, analog joystick")
        << QStringList{"--pad", "analog-joystick"} << request(kFullPoll)
        << frame(kFullPoll, bytes({0, 0x53, 0x5a, 0xff, 0xff}) + kRestSticks);
    QTest::newRow("full poll, Jogcon")
        << QStringList{"--pad", "jogcon", "--field", "dial=300,turned-right=1"}
        << request(kFullPoll)
        << frame(kFullPoll, bytes({0, 0xe3, 0x5a, 0xff, 0xff, 0x2c, 0x01, 0xfe, 0xff}));
    QTest::newRow("full poll, Konami gun: the seed's poll byte as an ID")
        << QStringList{"--pad", "konami-gun"} << request(kFullPoll)
        << frame(kFullPoll, bytes({0, 0x31, 0x5a, 0xff, 0xff}));
    QTest::newRow("full poll, GunCon: X and Y halfwords")
        << QStringList{"--pad", "guncon", "--field", "x=461,y=295"} << request(kFullPoll)
        << frame(kFullPoll, bytes({0, 0x63, 0x5a, 0xff, 0xff, 0xcd, 0x01, 0x27, 0x01}));
    QTest::newRow("full poll, dance mat: up and down at once")
        << QStringList{"--pad", "dance-mat", "--report", "65,90,175,255,128,128,128,128"}
        << request(kFullPoll) << frame(kFullPoll, bytes({0, 0x41, 0x5a, 0xaf, 0xff}));
    QTest::newRow("full poll, guitar: left held, whammy")
        << QStringList{"--pad", "guitar", "--field", "whammy=0"} << request(kFullPoll)
        << frame(kFullPoll, bytes({0, 0x73, 0x5a, 0x7f, 0xff, 0xff, 0xff, 0xff, 0x00}));
    QTest::newRow("full poll, an unknown ID: the length its low nibble gives")
        << QStringList{"--pad", "unknown"} << request(kFullPoll)
        << frame(kFullPoll, bytes({0, 0x96, 0x5a}) + QByteArray(12, '\xff'));
    // The adapter's own polls go to slot A alone, so a multitap shows its first pad as the
    // socket would, configured as ever.
    QTest::newRow("full poll behind a multitap: slot A's pad alone")
        << QStringList{"--slots", "dualshock2,none,mouse,negcon"} << request(kFullPoll)
        << frame(kFullPoll, bytes({0}) + analogue);
    QTest::newRow("pad info behind a multitap: slot A's DualShock 2")
        << QStringList{"--slots", "dualshock2,none,mouse,negcon"} << request(kPadInfo)
        << frame(kPadInfo, bytes({0x73, 3, 1, 2, 0}));
    // The slots: the long answer's 8 bytes a slot (ID, 0x5A, 6 data bytes, FF-filled) and each
    // slot's own whole answer, as the multitap's description gives them.
    const QByteArray mouseAtRest = bytes({0x12, 0x5a, 0xff, 0xfc, 0x00, 0x00});
    const QByteArray negconAtRest = bytes({0x23, 0x5a, 0xff, 0xff, 0x80, 0x00, 0x00, 0x00});
    QTest::newRow("tap poll: four kinds in the long answer")
        << kFourKinds << request(kTapPoll)
        << frame(kTapPoll, bytes({0, 0x80, 0x5a}) + analogue + mouseAtRest + bytes({0xff, 0xff}) +
                               negconAtRest +
                               bytes({0x41, 0x5a, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}));
    QTest::newRow("tap poll: an empty slot reads all FF")
        << QStringList{"--slots", "dualshock2,none,none,mouse"} << request(kTapPoll)
        << frame(kTapPoll, bytes({0, 0x80, 0x5a}) + analogue + QByteArray(16, '\xff') +
                               mouseAtRest + bytes({0xff, 0xff}));
    QTest::newRow("tap poll without a multitap: the pad's own answer")
        << QStringList{} << request(kTapPoll) << frame(kTapPoll, bytes({0}) + analogue);
    QTest::newRow("slot poll B: the mouse")
        << kFourKinds << request(kSlotPoll, {1}) << frame(kSlotPoll, bytes({1, 0}) + mouseAtRest);
    QTest::newRow("slot poll C: the neGcon, whole")
        << kFourKinds << request(kSlotPoll, {2}) << frame(kSlotPoll, bytes({2, 0}) + negconAtRest);
    QTest::newRow("slot poll A with a multitap: as the full poll")
        << kFourKinds << request(kSlotPoll, {0}) << frame(kSlotPoll, bytes({0, 0}) + analogue);
    QTest::newRow("slot poll B without a multitap: empty")
        << QStringList{} << request(kSlotPoll, {1})
        << frame(kSlotPoll, bytes({1, 0x02, 0xff, 0xff}));
    QTest::newRow("slot poll 4: no such slot")
        << kFourKinds << request(kSlotPoll, {4}) << frame(kSlotPoll, bytes({4, 0x02, 0xff, 0xff}));
    // A slot other than A is read and configured at its first poll, not at the start.
    QTest::newRow("slot info D before its first poll: nothing known, locked by default")
        << kFourKinds << request(kSlotInfo, {3})
        << frame(kSlotInfo, bytes({3, 0xff, 0xff, 0xff, 2, 0}));
    QTest::newRow("slot mode B: pressure on slot B's DualShock 2")
        << QStringList{"--slots", "none,dualshock2,none,none"} << request(kSlotMode, {1, 2, 1})
        << frame(kSlotMode, bytes({1, 0x79, 3, 1, 2, 1}));
    QTest::newRow("slot mode: digital with pressure refused")
        << QStringList{"--slots", "none,dualshock2,none,none"} << request(kSlotMode, {1, 0, 1})
        << frame(kSlotMode, bytes({1, 0xff, 0xff, 0xff, 2, 0}));
    QTest::newRow("slot motors C")
        << QStringList{"--slots", "dualshock,dualshock,dualshock2,none"}
        << request(kSlotMotors, {2, 1, 0x40}) << frame(kSlotMotors, bytes({2, 1, 0x40}));
    QTest::newRow("slot motors 5: no such slot, nothing runs")
        << kFourKinds << request(kSlotMotors, {5, 1, 0x40}) << frame(kSlotMotors, bytes({5, 0, 0}));
    QTest::newRow("pad info, mouse: no status")
        << QStringList{"--pad", "mouse"} << request(kPadInfo)
        << frame(kPadInfo, bytes({0x12, 0xff, 0xff, 2, 0}));
    QTest::newRow("pad info, DualShock 2 at start: analogue locked, pressure off")
        << QStringList{} << request(kPadInfo) << frame(kPadInfo, bytes({0x73, 3, 1, 2, 0}));
    QTest::newRow("pad info, DualShock") << QStringList{"--pad", "dualshock"} << request(kPadInfo)
                                         << frame(kPadInfo, bytes({0x73, 1, 1, 2, 0}));
    QTest::newRow("pad info, digital pad: no status")
        << QStringList{"--pad", "digital"} << request(kPadInfo)
        << frame(kPadInfo, bytes({0x41, 0xff, 0xff, 2, 0}));
    QTest::newRow("pad info, no pad") << QStringList{"--pad", "none"} << request(kPadInfo)
                                      << frame(kPadInfo, bytes({0xff, 0xff, 0xff, 2, 0}));
    QTest::newRow("mode: locked with pressure")
        << QStringList{} << request(kMode, {2, 1}) << frame(kMode, bytes({0x79, 3, 1, 2, 1}));
    QTest::newRow("mode: digital")
        << QStringList{} << request(kMode, {0, 0}) << frame(kMode, bytes({0x41, 3, 0, 0, 0}));
    QTest::newRow("mode: digital with pressure is refused whole")
        << QStringList{} << request(kMode, {0, 1}) << frame(kMode, bytes({0x73, 3, 1, 2, 0}));
    QTest::newRow("mode: a pressure out of range voids the mode too")
        << QStringList{} << request(kMode, {1, 2}) << frame(kMode, bytes({0x73, 3, 1, 2, 0}));
    QTest::newRow("mode: a mode out of range voids the pressure too")
        << QStringList{} << request(kMode, {3, 1}) << frame(kMode, bytes({0x73, 3, 1, 2, 0}));
    QTest::newRow("mode: analogue unlocked")
        << QStringList{} << request(kMode, {1, 0}) << frame(kMode, bytes({0x73, 3, 1, 1, 0}));
    QTest::newRow("mode: values out of range change nothing")
        << QStringList{} << request(kMode, {3, 2}) << frame(kMode, bytes({0x73, 3, 1, 2, 0}));
    QTest::newRow("mode: pressure on a DualShock stays 0x73")
        << QStringList{"--pad", "dualshock"} << request(kMode, {2, 1})
        << frame(kMode, bytes({0x73, 1, 1, 2, 1}));
    QTest::newRow("motors") << QStringList{} << request(kMotors, {1, 0x80})
                            << frame(kMotors, bytes({1, 0x80}));
    QTest::newRow("motors: a small value but 0 or 1 voids the large one too")
        << QStringList{} << request(kMotors, {2, 0x10}) << frame(kMotors, bytes({0, 0}));
    QTest::newRow("motors: arguments 0x31 are arguments")
        << QStringList{} << request(kMotors, {0, 0x31}) << frame(kMotors, bytes({0, 0x31}));
    QTest::newRow("sync: its tag back")
        << QStringList{} << request(kSync, {0xa5}) << frame(kSync, bytes({0xa5}));
    QTest::newRow("sync: tag 0x31 is a tag, not a poll")
        << QStringList{} << request(kSync, {0x31}) << frame(kSync, bytes({0x31}));
    QTest::newRow("bus clock 500 kHz")
        << QStringList{} << request(kBusClock, {3}) << frame(kBusClock, bytes({3, 0x0e}));
    QTest::newRow("bus clock 62.5 kHz at 16 MHz: not there, 125 stays")
        << QStringList{} << request(kBusClock, {0}) << frame(kBusClock, bytes({1, 0x0e}));
    QTest::newRow("bus clock 62.5 kHz at 8 MHz")
        << kEightMegahertzBoard << request(kBusClock, {0}) << frame(kBusClock, bytes({0, 0x0f}));
    QTest::newRow("bus clock number 4: none")
        << QStringList{} << request(kBusClock, {4}) << frame(kBusClock, bytes({1, 0x0e}));
}

void TestAdapterCommands::everyCommandHasItsFrame()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, answer);

    AdapterProcess adapter;
    QVERIFY(adapter.start(arguments));
    QCOMPARE(ask(adapter, request), answer);
    QCOMPARE(adapter.strayBytes(), QByteArray());
    // The poll is still answered as it always was, after any command.
    QCOMPARE(adapter.poll().size(), 8);
}

// Behind a multitap each pad is a pad of its own: slot B's is read as it is at its first poll and
// configured after it, and a mode set for it leaves slot A's pad as it was.
void TestAdapterCommands::eachSlotKeepsItsOwnMode()
{
    AdapterProcess adapter;
    QVERIFY(adapter.start({"--slots", "dualshock2,dualshock2,none,none"}));
    const QByteArray analogue = bytes({0x73, 0x5a, 0xff, 0xff}) + kRestSticks;
    QCOMPARE(ask(adapter, request(kSlotPoll, {1})),
             frame(kSlotPoll, bytes({1, 0, 0x41, 0x5a, 0xff, 0xff})));
    QCOMPARE(ask(adapter, request(kSlotPoll, {1})), frame(kSlotPoll, bytes({1, 0}) + analogue));
    QCOMPARE(ask(adapter, request(kSlotInfo, {1})), frame(kSlotInfo, bytes({1, 0x73, 3, 1, 2, 0})));
    QCOMPARE(ask(adapter, request(kSlotMode, {1, 2, 1})),
             frame(kSlotMode, bytes({1, 0x79, 3, 1, 2, 1})));
    QCOMPARE(ask(adapter, request(kFullPoll)), frame(kFullPoll, bytes({0}) + analogue));
    QCOMPARE(ask(adapter, request(kPadInfo)), frame(kPadInfo, bytes({0x73, 3, 1, 2, 0})));
    // Slot B's pressures came on: its answer is the 18-byte one, slot A's still the 6-byte one.
    const QByteArray b = ask(adapter, request(kSlotPoll, {1}));
    QCOMPARE(b.size(), 3 + 2 + 2 + 18 + 1);
    QCOMPARE(b.at(5), char(0x79));
    // The seed's poll answers slot A alone, as ever.
    QCOMPARE(adapter.poll(), analogue);
    QCOMPARE(adapter.strayBytes(), QByteArray());
}

void TestAdapterCommands::pressuresArriveExactly_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QByteArray>("buttons");
    QTest::addColumn<QByteArray>("pressures");

    QTest::newRow("all twelve, each its own value")
        << "right=1,left=2,up=3,down=4,triangle=5,circle=6,cross=7,square=8,l1=9,r1=10,l2=11,"
           "r2=255"
        << bytes({0x0f, 0x00}) << bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 255});
    QTest::newRow("a subset, in another order") << "r2=128,cross=64,up=1" << bytes({0xef, 0xbd})
                                                << bytes({0, 0, 1, 0, 0, 0, 64, 0, 0, 0, 0, 128});
    QTest::newRow("zero reads released")
        << "square=0,l1=0" << bytes({0xff, 0xff}) << QByteArray(12, '\0');
}

void TestAdapterCommands::pressuresArriveExactly()
{
    QFETCH(QString, option);
    QFETCH(QByteArray, buttons);
    QFETCH(QByteArray, pressures);

    AdapterProcess adapter;
    QVERIFY(adapter.start({"--pressure", option}));
    QCOMPARE(ask(adapter, request(kMode, {2, 1})), frame(kMode, bytes({0x79, 3, 1, 2, 1})));
    const QByteArray pad = bytes({0x79, 0x5a}) + buttons + kRestSticks + pressures;
    QCOMPARE(ask(adapter, request(kFullPoll)), frame(kFullPoll, bytes({0}) + pad));
    // The poll keeps its 8 bytes: ID, 0x5A and the 6 that follow.
    QCOMPARE(adapter.poll(), pad.left(8));
    QCOMPARE(adapter.strayBytes(), QByteArray());
}

void TestAdapterCommands::pressureKeysSetTheLevelOfPressedButtons()
{
    AdapterProcess adapter;
    QVERIFY(adapter.start({}));
    QVERIFY(payloadOf(ask(adapter, request(kMode, {2, 1})), kMode));
    // The lightest level, then Cross pressed: bit 6 of the second button byte, pressure 7th.
    QVERIFY(adapter.keys("3x"));
    QVERIFY(adapter.waitForMessage("pressed buttons read pressure 1\n"));
    QVERIFY(adapter.waitForReport("115,90,255,191,128,128,128,128"));
    const auto crossAt = [](int level) {
        QByteArray pressures(12, '\0');
        pressures[6] = char(level);
        return frame(kFullPoll, bytes({0, 0x79, 0x5a, 0xff, 0xbf}) + kRestSticks + pressures);
    };
    QCOMPARE(ask(adapter, request(kFullPoll)), crossAt(1));
    QVERIFY(adapter.keys("5"));
    QVERIFY(adapter.waitForMessage("pressed buttons read pressure 128\n"));
    QCOMPARE(ask(adapter, request(kFullPoll)), crossAt(128));
    QVERIFY(adapter.keys("6"));
    QVERIFY(adapter.waitForMessage("pressed buttons read pressure 255\n"));
    QCOMPARE(ask(adapter, request(kFullPoll)), crossAt(255));
}

void TestAdapterCommands::motorsReachThePad_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("small");
    QTest::addColumn<int>("large");
    QTest::addColumn<QByteArray>("line");

    QTest::newRow("both") << QStringList{} << 1 << 128
                          << QByteArray("motors: small=on large=128\n");
    QTest::newRow("large alone, fully")
        << QStringList{} << 0 << 255 << QByteArray("motors: small=off large=255\n");
    QTest::newRow("small alone") << QStringList{} << 1 << 0
                                 << QByteArray("motors: small=on large=0\n");
    QTest::newRow("DualShock") << QStringList{"--pad", "dualshock"} << 1 << 0x50
                               << QByteArray("motors: small=on large=80\n");
    QTest::newRow("with pressure on") << QStringList{"--pressure", "cross=9"} << 0 << 0x60
                                      << QByteArray("motors: small=off large=96\n");
}

void TestAdapterCommands::motorsReachThePad()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, small);
    QFETCH(int, large);
    QFETCH(QByteArray, line);

    AdapterProcess adapter;
    QVERIFY(adapter.start(arguments));
    if (arguments.contains("--pressure"))
        QVERIFY(payloadOf(ask(adapter, request(kMode, {2, 1})), kMode));
    QCOMPARE(ask(adapter, request(kMotors, {small, large})), frame(kMotors, bytes({small, large})));
    QVERIFY2(adapter.waitForMessage(line), adapter.errors().constData());
    // Carried by every poll from then on; switched off by the same command.
    QCOMPARE(adapter.poll().size(), 8);
    QCOMPARE(ask(adapter, request(kMotors, {0, 0})), frame(kMotors, bytes({0, 0})));
    // The stop after the run, in that order; a busy machine's note that the board runs late may
    // come between them.
    QVERIFY2(adapter.waitForErrors([&line](const QByteArray& all) {
        const qsizetype on = all.indexOf(line);
        return on >= 0 && all.indexOf("motors: small=off large=0\n", on + line.size()) >= 0;
    }),
             adapter.errors().constData());
    QCOMPARE(adapter.errors().count("motors:"), 2);
}

void TestAdapterCommands::watchdogStopsTheMotors_data()
{
    QTest::addColumn<QStringList>("board");
    QTest::newRow("16 MHz") << QStringList{};
    QTest::newRow("8 MHz") << kEightMegahertzBoard;
}

void TestAdapterCommands::watchdogStopsTheMotors()
{
    QFETCH(QStringList, board);
    AdapterProcess adapter;
    QVERIFY(adapter.start(board));
    // The watchdog counts from when the request's last byte arrived, which lies between the
    // start of sending and the answer's return: early is judged from the first, late from the
    // second, so that a test process woken late for the answer moves neither bound.
    QElapsedTimer sinceSending;
    sinceSending.start();
    QCOMPARE(ask(adapter, request(kMotors, {1, 200})), frame(kMotors, bytes({1, 200})));
    QElapsedTimer sinceAnswer;
    sinceAnswer.start();
    QVERIFY(adapter.waitForMessage("motors: small=on large=200\n"));
    QVERIFY2(adapter.waitForMessage("motors: small=off large=0\n"), adapter.errors().constData());
    const qint64 fromSending = sinceSending.elapsed();
    const qint64 fromAnswer = sinceAnswer.elapsed();
    const QString times =
        QStringLiteral("stopped %1 ms after sending began, %2 ms after the answer")
            .arg(fromSending)
            .arg(fromAnswer);
    // The simulation never runs ahead of the wall clock, so never before 1 s, give or take the
    // firmware's millisecond ticks. It may fall behind on a busy machine, so late is a bound
    // that only a watchdog far longer than 1 s breaks.
    QVERIFY2(fromSending >= 990, qPrintable(times));
    QVERIFY2(fromAnswer < 2500, qPrintable(times));
    // Stopped in the adapter too: a poll does not start them again.
    QCOMPARE(adapter.poll().size(), 8);
    QTest::qWait(100);
    QCOMPARE(adapter.errors().count("motors:"), 2);
}

// Hosts of versions 1 and 2 (no slot commands; a version-1 host without the sync) get from this
// firmware what they always got, a multitap in the socket or not: slot A's pad, in order.
void TestAdapterCommands::pollsAndCommandsAreAnsweredInOrder_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("tagged");
    QTest::newRow("a version-2 host, a pad alone") << QStringList{} << true;
    QTest::newRow("a version-1 host, a pad alone") << QStringList{} << false;
    QTest::newRow("a version-2 host, a multitap of four kinds") << kFourKinds << true;
    QTest::newRow("a version-1 host, a multitap of four kinds") << kFourKinds << false;
}

void TestAdapterCommands::pollsAndCommandsAreAnsweredInOrder()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, tagged);
    AdapterProcess adapter;
    QVERIFY(adapter.start(arguments));
    const QByteArray poll = bytes({0x73, 0x5a, 0xff, 0xff}) + kRestSticks;
    const QByteArray fullPoll = frame(kFullPoll, bytes({0}) + poll);
    const QByteArray info = frame(kPadInfo, bytes({0x73, 3, 1, 2, 0}));
    // All at once, as a host that queues them would; the motors' 0x31 is an argument, and the
    // sync's answer comes after everything before it.
    const QByteArray requests = QByteArray("1P1I") + request(kMotors, {0, 0x31}) + "1P" +
                                (tagged ? request(kSync, {7}) : QByteArray());
    const QByteArray expected = poll + fullPoll + poll + info + frame(kMotors, bytes({0, 0x31})) +
                                poll + fullPoll +
                                (tagged ? frame(kSync, bytes({7})) : QByteArray());
    QVERIFY(adapter.device().send(requests));
    QCOMPARE(adapter.device().readBytes(expected.size(), kAnswerMs), expected);
    QCOMPARE(adapter.strayBytes(), QByteArray());
}

// A hello is a new host's first word: what an earlier host left running stops, without
// waiting for the watchdog.
void TestAdapterCommands::helloStopsTheMotors()
{
    AdapterProcess adapter;
    QVERIFY(adapter.start({}));
    QCOMPARE(ask(adapter, request(kMotors, {1, 180})), frame(kMotors, bytes({1, 180})));
    QVERIFY(adapter.waitForMessage("motors: small=on large=180\n"));
    QCOMPARE(ask(adapter, request(kHello)), frame(kHello, signature(0x0e, 1)));
    // A refused motors request changes nothing and says how they are; every request feeds the
    // watchdog, so only the hello can have stopped them.
    QCOMPARE(ask(adapter, request(kMotors, {2, 0})), frame(kMotors, bytes({0, 0})));
    QVERIFY(adapter.waitForMessage("motors: small=off large=0\n"));
}

void TestAdapterCommands::pollsKeepTheMotorsRunning()
{
    AdapterProcess adapter;
    QVERIFY(adapter.start({}));
    QCOMPARE(ask(adapter, request(kMotors, {0, 99})), frame(kMotors, bytes({0, 99})));
    QElapsedTimer running;
    running.start();
    // Any request feeds the watchdog: polls, and the other commands.
    for (int i = 0; running.elapsed() < 2500; ++i) {
        if (i % 2 == 0)
            QCOMPARE(adapter.poll().size(), 8);
        else
            QVERIFY(payloadOf(ask(adapter, request(kPadInfo)), kPadInfo));
        QTest::qWait(400);
    }
    QCOMPARE(adapter.errors().count("motors:"), 1);
    QVERIFY(adapter.waitForMessage("motors: small=off large=0\n"));
}

void TestAdapterCommands::padThatComesBackIsConfiguredAgain()
{
    AdapterProcess adapter;
    QVERIFY(adapter.start({"--pressure", "triangle=77"}));
    QVERIFY(payloadOf(ask(adapter, request(kCountersReset)), kCountersReset));
    QCOMPARE(ask(adapter, request(kMode, {2, 1})), frame(kMode, bytes({0x79, 3, 1, 2, 1})));
    QVERIFY(payloadOf(ask(adapter, request(kMotors, {1, 0x70})), kMotors));
    QVERIFY(adapter.waitForMessage("motors: small=on large=112\n"));

    QVERIFY(adapter.keys("p"));
    QVERIFY(adapter.waitForMessage("pad unplugged"));
    QVERIFY(adapter.waitForMessage("motors: small=off large=0\n"));
    QCOMPARE(ask(adapter, request(kFullPoll)), frame(kFullPoll, bytes({0x02, 0xff, 0xff})));
    QCOMPARE(ask(adapter, request(kPadInfo)), frame(kPadInfo, bytes({0xff, 0xff, 0xff, 2, 1})));
    QCOMPARE(adapter.poll(), QByteArray(8, char(0xff)));

    QVERIFY(adapter.keys("p"));
    QVERIFY(adapter.waitForMessage("pad plugged in"));
    // The poll that finds it gives what it finds; the adapter configures it before the next.
    QCOMPARE(adapter.poll(), bytes({0x41, 0x5a, 0xff, 0xef, 0xff, 0xff, 0xff, 0xff}));
    const QByteArray pressures = bytes({0, 0, 0, 0, 77, 0, 0, 0, 0, 0, 0, 0});
    QCOMPARE(ask(adapter, request(kFullPoll)),
             frame(kFullPoll, bytes({0, 0x79, 0x5a, 0xff, 0xef}) + kRestSticks + pressures));
    QCOMPARE(ask(adapter, request(kPadInfo)), frame(kPadInfo, bytes({0x79, 3, 1, 2, 1})));
    // The motors stopped with the pad and stay stopped.
    QCOMPARE(adapter.errors().count("motors: small=on"), 1);
    const QByteArray counters = payloadOf(ask(adapter, request(kCounters)), kCounters).value();
    QCOMPARE(u32At(counters, 16), 1u); // gone
    QCOMPARE(u32At(counters, 20), 1u); // back
    QCOMPARE(u32At(counters, 8), 2u);  // all 0xFF while it was away: a full poll and a poll
    QCOMPARE(u32At(counters, 4), 0u);
    QCOMPARE(u32At(counters, 12), 0u);
}

void TestAdapterCommands::longAnswerByteByByteBehindNoise()
{
    AdapterProcess adapter;
    QVERIFY(adapter.start({"--pressure", "l2=200,right=3"}));
    QVERIFY(payloadOf(ask(adapter, request(kMode, {2, 1})), kMode));
    // Line noise with no command byte in it, a frame start among it, then a request cut short
    // that the argument gap drops.
    QVERIFY(adapter.device().send(bytes({0x00, 0xff, 0x13, 0xa5, 0x03, 0xa5}) + "hello"));
    QVERIFY(adapter.device().send(request(kMode, {2})));
    QTest::qWait(60);
    QVERIFY(adapter.device().send(request(kFullPoll)));
    const QByteArray pad = bytes({0x79, 0x5a, 0xdf, 0xfe}) + kRestSticks +
                           bytes({3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 200, 0});
    // 25 bytes, one read each.
    QCOMPARE(readOneByOne(adapter.device(), 25, kAnswerMs), frame(kFullPoll, bytes({0}) + pad));
    QCOMPARE(adapter.strayBytes(), QByteArray());
    // The cut mode request changed nothing.
    QCOMPARE(ask(adapter, request(kPadInfo)), frame(kPadInfo, bytes({0x79, 3, 1, 2, 1})));
}

void TestAdapterCommands::argumentsMustFollowWithin20Ms_data()
{
    QTest::addColumn<QList<QByteArray>>("parts"); // written with a pause between them
    QTest::addColumn<int>("pauseMs");
    QTest::addColumn<QByteArray>("answer");

    QTest::newRow("motors, arguments 5 ms apart")
        << QList<QByteArray>{request(kMotors), bytes({1}), bytes({0x40})} << 5
        << frame(kMotors, bytes({1, 0x40}));
    QTest::newRow("motors, first argument 60 ms late: dropped")
        << QList<QByteArray>{request(kMotors), bytes({1, 0x40})} << 60 << QByteArray();
    QTest::newRow("mode, second argument 60 ms late: dropped")
        << QList<QByteArray>{request(kMode, {0}), bytes({0})} << 60 << QByteArray();
    // Well past the 20 ms, so that the simulated board's process, not scheduled for a while on
    // a busy machine, cannot read the two parts in one go and hand them over as one.
    QTest::newRow("motors, a poll byte 80 ms after the first argument is a poll")
        << QList<QByteArray>{request(kMotors, {1}), bytes({0x31})} << 80
        << bytes({0x73, 0x5a, 0xff, 0xff}) + kRestSticks;
    QTest::newRow("bus clock, its argument late is a poll of its own")
        << QList<QByteArray>{request(kBusClock), bytes({0x31})} << 60
        << bytes({0x73, 0x5a, 0xff, 0xff}) + kRestSticks;
}

void TestAdapterCommands::argumentsMustFollowWithin20Ms()
{
    QFETCH(QList<QByteArray>, parts);
    QFETCH(int, pauseMs);
    QFETCH(QByteArray, answer);

    AdapterProcess adapter;
    QVERIFY(adapter.start({}));
    for (const QByteArray& part : parts) {
        QVERIFY(adapter.device().send(part));
        QThread::msleep(pauseMs);
    }
    QCOMPARE(readOneByOne(adapter.device(), answer.size() + 1, 300), answer);
    // Not left waiting in a half-read request either.
    QCOMPARE(ask(adapter, request(kHello)), frame(kHello, signature(0x0e, 1)));
    if (answer.isEmpty())
        QVERIFY(!adapter.errors().contains("motors:"));
}

void TestAdapterCommands::faultyAnswersAreCounted_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("fullPoll"); // the payload
    QTest::addColumn<QList<int>>("counts");   // per poll: no ACK, all 0xFF, wrong 0x5A

    QTest::newRow("a sound pad") << QStringList{}
                                 << bytes({0, 0x73, 0x5a, 0xff, 0xff}) + kRestSticks
                                 << QList<int>{0, 0, 0};
    QTest::newRow("no pad") << QStringList{"--pad", "none"} << bytes({2, 0xff, 0xff})
                            << QList<int>{0, 1, 0};
    // Never configured, the pad stays digital.
    QTest::newRow("the 0x5A dropped")
        << QStringList{"--fault", "drop-5a"} << bytes({4, 0x41, 0xff}) << QList<int>{0, 0, 1};
    // The bytes it no longer sent read 0xFF: the length still follows from the ID.
    QTest::newRow("short: two data bytes, then no ACK")
        << QStringList{"--fault", "short"}
        << bytes({1, 0x73, 0x5a, 0xff, 0xff}) + QByteArray(4, char(0xff)) << QList<int>{1, 0, 0};
    // A board built without the ACK wire still reads the whole answer; only the count says so.
    QTest::newRow("no ACK wire: the whole answer, counted")
        << QStringList{"--fault", "no-ack"} << bytes({1, 0x73, 0x5a, 0xff, 0xff}) + kRestSticks
        << QList<int>{1, 0, 0};
}

void TestAdapterCommands::faultyAnswersAreCounted()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, fullPoll);
    QFETCH(QList<int>, counts);

    AdapterProcess adapter;
    QVERIFY(adapter.start(arguments));
    QVERIFY(payloadOf(ask(adapter, request(kCountersReset)), kCountersReset));
    constexpr int kPolls = 5;
    for (int i = 0; i < kPolls; ++i)
        QCOMPARE(ask(adapter, request(kFullPoll)), frame(kFullPoll, fullPoll));
    QByteArray expected;
    for (std::uint32_t value :
         {std::uint32_t(kPolls), std::uint32_t(counts[0] * kPolls),
          std::uint32_t(counts[1] * kPolls), std::uint32_t(counts[2] * kPolls), 0u, 0u}) {
        for (int i = 0; i < 4; ++i)
            expected.append(char(value >> (8 * i)));
    }
    // Reading and resetting gives the counts before the reset; then they start again.
    QCOMPARE(ask(adapter, request(kCountersReset)), frame(kCountersReset, expected));
    QCOMPARE(ask(adapter, request(kCounters)), frame(kCounters, QByteArray(24, '\0')));
}

void TestAdapterCommands::aPadTooSlowForTheClockFailsThere()
{
    AdapterProcess adapter;
    QVERIFY(adapter.start({"--max-clock", "250000"}));
    const QByteArray clean = frame(kFullPoll, bytes({0, 0x73, 0x5a, 0xff, 0xff}) + kRestSticks);
    QCOMPARE(ask(adapter, request(kBusClock, {2})), frame(kBusClock, bytes({2, 0x0e})));
    QCOMPARE(ask(adapter, request(kFullPoll)), clean);

    QCOMPARE(ask(adapter, request(kBusClock, {3})), frame(kBusClock, bytes({3, 0x0e})));
    QVERIFY(payloadOf(ask(adapter, request(kCountersReset)), kCountersReset));
    const std::optional<QByteArray> garbled =
        payloadOf(ask(adapter, request(kFullPoll)), kFullPoll);
    QVERIFY(garbled);
    // Misread bytes and no ACK: a wrong 0x5A, and the ID and the byte after it only.
    QCOMPARE(quint8(garbled->at(0)), 0x05);
    QCOMPARE(garbled->size(), 3);
    const QByteArray counters = payloadOf(ask(adapter, request(kCounters)), kCounters).value();
    QCOMPARE(u32At(counters, 0), 1u);
    QCOMPARE(u32At(counters, 4), 1u);
    QCOMPARE(u32At(counters, 8), 0u);
    QCOMPARE(u32At(counters, 12), 1u);

    // Back at a clock it can take, the pad answers as before.
    QCOMPARE(ask(adapter, request(kBusClock, {1})), frame(kBusClock, bytes({1, 0x0e})));
    QCOMPARE(ask(adapter, request(kFullPoll)), clean);
}

void TestAdapterCommands::unlockedModeLeavesTheAnalogButtonToTheUser()
{
    AdapterProcess adapter;
    QVERIFY(adapter.start({}));
    QCOMPARE(ask(adapter, request(kMode, {1, 1})), frame(kMode, bytes({0x79, 3, 1, 1, 1})));
    QVERIFY(adapter.keys("z"));
    QVERIFY(adapter.waitForMessage("pad pressure off\n"));
    QVERIFY(adapter.waitForMessage("pad digital\n"));
    QCOMPARE(adapter.poll().left(1), bytes({0x41}));
    QCOMPARE(adapter.poll().left(1), bytes({0x41}));

    // Locked, the button does nothing, and a pad reset is undone.
    QCOMPARE(ask(adapter, request(kMode, {2, 1})), frame(kMode, bytes({0x79, 3, 1, 2, 1})));
    QVERIFY(adapter.keys("z"));
    QVERIFY(adapter.waitForMessage("analog button: no change (mode locked)"));
    QVERIFY(adapter.keys("m"));
    QVERIFY(adapter.waitForMessage("pad reset to digital"));
    QCOMPARE(adapter.poll().left(1), bytes({0x41}));
    QCOMPARE(adapter.poll().left(1), bytes({0x79}));
}

void TestAdapterCommands::seedOnlyBuildAnswersOnlyThePoll()
{
    AdapterProcess adapter;
    QVERIFY(adapter.start({"--firmware", PSXPAD_FIRMWARE_SEED_ONLY}));
    for (std::uint8_t command : {kHello, kFullPoll, kPadInfo, kCounters, kCountersReset, kBusClock,
                                 kMode, kMotors, kSync}) {
        QVERIFY(adapter.device().send(QByteArray(1, char(command))));
        QCOMPARE(adapter.strayBytes(60), QByteArray());
    }
    // 0x31 after a command byte is a poll, not an argument.
    QCOMPARE(adapter.poll(), bytes({0x73, 0x5a, 0xff, 0xff}) + kRestSticks);
    QVERIFY(adapter.device().send(request(kMotors, {1, 0x80})));
    QCOMPARE(adapter.strayBytes(100), QByteArray());
    QVERIFY(!adapter.errors().contains("motors:"));
}

// simavr would let such a firmware pass, and a real pad would leave it reading a third of its
// pressures' answer: the board stops it at the transaction that it cuts short.
void TestAdapterCommands::firmwareThatCutsTheLongAnswerIsStopped()
{
    AdapterProcess adapter;
    QVERIFY(adapter.start({"--firmware", PSXPAD_FIRMWARE_NINE_BYTES}));
    QCOMPARE(adapter.poll(), bytes({0x73, 0x5a, 0xff, 0xff}) + kRestSticks);
    QVERIFY(adapter.device().send(request(kMode, {2, 1})));
    QVERIFY(adapter.process().waitForFinished(AdapterProcess::kWaitMs));
    QCOMPARE(adapter.process().exitCode(), 1);
    QVERIFY2(adapter.errors().contains("psxpad-adapter-sim: the firmware raised ATT after 9 of "
                                       "the 21 bytes that the pad's ID 0x79 announces"),
             adapter.errors().constData());
}

QTEST_GUILESS_MAIN(TestAdapterCommands)
#include "tst_adapter_commands.moc"
