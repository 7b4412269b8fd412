// SPDX-License-Identifier: MIT
#include "answer_text.h"
#include "controller_state.h"
#include "stick_stats.h"

#include <QTest>

#include <cmath>
#include <numbers>

namespace
{
struct Sample {
    int rx, ry, lx, ly;
};
using Samples = QList<Sample>;

ControllerState answer(const Sample& s, int id = 0x73)
{
    return decodeAnswer(byteList({id, 0x5a, 0xff, 0xff, s.rx, s.ry, s.lx, s.ly}));
}

// The right stick led round its gate at the given reach, one position per degree, the left
// stick at rest.
Samples circle(double reach, int fromDegree = 0, int toDegree = 360)
{
    Samples out;
    for (int d = fromDegree; d < toDegree; ++d) {
        const double a = d * std::numbers::pi / 180.0;
        const int x = int(std::lround(128 + reach * 127 * std::cos(a)));
        const int y = int(std::lround(128 - reach * 127 * std::sin(a)));
        out.append({x, y, 128, 128});
    }
    return out;
}

Samples repeated(const Sample& s, int n)
{
    return Samples(n, s);
}

StickStats statsOf(const Samples& samples)
{
    StickStats stats;
    for (const Sample& s : samples)
        stats.add(answer(s));
    return stats;
}
} // namespace

Q_DECLARE_METATYPE(Samples)
Q_DECLARE_METATYPE(AxisSummary)

class TestStickStats : public QObject
{
    Q_OBJECT

private slots:
    void axes_data()
    {
        QTest::addColumn<Samples>("samples");
        QTest::addColumn<AxisSummary>("rx");
        QTest::addColumn<AxisSummary>("ly");
        QTest::newRow("still at 128")
            << repeated({128, 128, 128, 128}, 10) << AxisSummary{128, 0, 128, 128}
            << AxisSummary{128, 0, 128, 128};
        // The centre is where the answers mostly are, not the middle of the range reached.
        QTest::newRow("off-centre rest, one push")
            << repeated({120, 131, 140, 126}, 20) + Samples{{255, 131, 140, 0}}
            << AxisSummary{120, 0, 120, 255} << AxisSummary{126, 0, 0, 126};
        // Shaking at rest is noise; the far pushes are no noise but are reached.
        QTest::newRow("jitter at rest, pushes away")
            << repeated({127, 128, 128, 130}, 10) + repeated({130, 128, 128, 126}, 10) +
                   repeated({129, 129, 128, 128}, 15) +
                   Samples{{0, 0, 128, 255}, {255, 255, 128, 255}}
            << AxisSummary{129, 3, 0, 255} << AxisSummary{128, 4, 126, 255};
    }
    void axes()
    {
        QFETCH(Samples, samples);
        QFETCH(AxisSummary, rx);
        QFETCH(AxisSummary, ly);
        const StickStats stats = statsOf(samples);
        QCOMPARE(stats.answers(), samples.size());
        QCOMPARE(stats.axis(StickAxis::RX), rx);
        QCOMPARE(stats.axis(StickAxis::LY), ly);
    }

    void gate_data()
    {
        QTest::addColumn<Samples>("samples");
        QTest::addColumn<double>("rightReached");
        QTest::addColumn<double>("leftReached");
        const Samples rest = repeated({128, 128, 128, 128}, 400);
        QTest::newRow("at rest") << rest << 0.0 << 0.0;
        QTest::newRow("the whole gate") << rest + circle(1.0) << 1.0 << 0.0;
        QTest::newRow("a worn stick reaches 80 %") << rest + circle(0.8) << 0.0 << 0.0;
        QTest::newRow("upper half only") << rest + circle(1.0, 0, 180) << 0.5 << 0.0;
        QTest::newRow("one quarter") << rest + circle(0.95, 90, 180) << 0.25 << 0.0;
    }
    void gate()
    {
        QFETCH(Samples, samples);
        QFETCH(double, rightReached);
        QFETCH(double, leftReached);
        const StickStats stats = statsOf(samples);
        QCOMPARE(stats.gateReached(Stick::Right), rightReached);
        QCOMPARE(stats.gateReached(Stick::Left), leftReached);
    }

    // The outline is drawn by the window: each sector's radius must be where the stick went.
    void outlineFollowsTheStick()
    {
        StickStats stats =
            statsOf(repeated({128, 128, 128, 128}, 100) + Samples{{255, 128, 128, 128},
                                                                  {128, 0, 128, 128},
                                                                  {64, 128, 128, 128},
                                                                  {128, 255, 128, 128}});
        const auto reach = stats.outline(Stick::Right);
        QCOMPARE(reach[0], 1.0);                   // right: 0 degrees
        QCOMPARE(reach[9], 1.0);                   // up: 90 degrees
        QVERIFY(std::abs(reach[18] - 0.5) < 0.01); // left, half way
        QCOMPARE(reach[27], 1.0);                  // down: 270 degrees
        QCOMPARE(reach[4], 0.0);
        QCOMPARE(stats.outline(Stick::Left), (std::array<double, kGateSectorCount>{}));
    }

    // A digital pad's answer fills the stick bytes with 0xFF: no stick values to count.
    void digitalAnswersDoNotCount()
    {
        StickStats stats;
        stats.add(answer({255, 255, 255, 255}, 0x41));
        stats.add(answer({255, 255, 255, 255}, 0xff));
        stats.add(answer({100, 110, 120, 130}, 0x79));
        QCOMPARE(stats.answers(), 1);
        QCOMPARE(stats.axis(StickAxis::RX), (AxisSummary{100, 0, 100, 100}));
    }

    // Whose answers carry two sticks after the buttons: analog pads and the analog joystick;
    // a neGcon's, a GunCon's and a mouse's bytes there are other things.
    void answersWithSticks_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("counted");
        QTest::newRow("analog pad") << 0x73 << true;
        QTest::newRow("DualShock 2 with pressures") << 0x79 << true;
        QTest::newRow("DualShock 2, some inputs only") << 0x75 << true;
        QTest::newRow("analog joystick") << 0x53 << true;
        QTest::newRow("neGcon: twist, I, II, L") << 0x23 << false;
        QTest::newRow("GunCon: X and Y") << 0x63 << false;
        QTest::newRow("Jogcon: its dial") << 0xe3 << false;
        QTest::newRow("mouse") << 0x12 << false;
        QTest::newRow("configuration mode") << 0xf3 << false;
        QTest::newRow("an ID no kind has") << 0x96 << false;
    }
    void answersWithSticks()
    {
        QFETCH(int, id);
        QFETCH(bool, counted);
        StickStats stats;
        stats.add(answer({10, 20, 30, 40}, id));
        QCOMPARE(stats.answers(), counted ? 1 : 0);
    }

    void resetForgets()
    {
        StickStats stats = statsOf(circle(1.0));
        stats.reset();
        stats.add(answer({10, 20, 30, 40}));
        QCOMPARE(stats.answers(), 1);
        QCOMPARE(stats.axis(StickAxis::RX), (AxisSummary{10, 0, 10, 10}));
        QCOMPARE(stats.gateReached(Stick::Right), 0.0);
    }
};

QTEST_APPLESS_MAIN(TestStickStats)
#include "tst_stick_stats.moc"
