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

// Each axis at its own place, shaking by up to `spread` either way at random, but with every
// value of the spread reached; the same run each time.
Samples jittering(const Sample& at, int spread, int n)
{
    Samples out;
    quint32 seed = 12345;
    const auto shake = [&] {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 16) % quint32(2 * spread + 1)) - spread;
    };
    for (int i = 0; i < n; ++i)
        out.append({at.rx + shake(), at.ry + shake(), at.lx + shake(), at.ly + shake()});
    return out;
}

// All four axes moved together from `from` to `to` and back, `by` at a time, each position held
// for `hold` answers.
Samples stepped(int from, int to, int by, int hold)
{
    Samples out;
    const auto at = [&](int v) {
        out += repeated({v, v, v, v}, hold);
    };
    for (int v = from; v < to; v += by)
        at(v);
    for (int v = to; v >= from; v -= by)
        at(v);
    return out;
}

// A stick that rests at `at` without a tremor but every `every`th answer jumps by `jump`, up and
// down in turn.
Samples jumping(int at, int jump, int every, int n)
{
    Samples out;
    for (int i = 0; i < n; ++i) {
        const int v = i % every ? at : at + ((i / every) % 2 ? -jump : jump);
        out.append({v, v, v, v});
    }
    return out;
}

Samples plus(Samples a, const Samples& b)
{
    for (qsizetype i = 0; i < a.size() && i < b.size(); ++i) {
        a[i].rx += b[i].rx;
        a[i].ry += b[i].ry;
        a[i].lx += b[i].lx;
        a[i].ly += b[i].ly;
    }
    return a;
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
        // Shaking at rest is noise; the far pushes between the shakes are no noise but are
        // reached.
        Samples shaking = jittering({128, 128, 128, 128}, 3, 200);
        shaking[60] = {0, 0, 128, 255};
        shaking[120] = {255, 255, 128, 255};
        QTest::newRow("jitter at rest, pushes away")
            << shaking << AxisSummary{128, 3, 0, 255} << AxisSummary{128, 3, 125, 255};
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

    // Noise is how far an axis strays while the stick is held, wherever it is held, and nothing
    // of how it is moved; every axis alike.
    void noise_data()
    {
        QTest::addColumn<Samples>("samples");
        QTest::addColumn<int>("noise");
        QTest::newRow("no tremor, moved in steps of 16") << stepped(128, 224, 16, 30) << 0;
        QTest::newRow("no tremor, a step every answer") << stepped(0, 255, 16, 1) << 0;
        QTest::newRow("no tremor, a step every other answer") << stepped(100, 160, 4, 2) << 0;
        QTest::newRow("±2 at the centre") << jittering({128, 128, 128, 128}, 2, 500) << 2;
        QTest::newRow("±2 held off-centre") << jittering({40, 210, 175, 90}, 2, 500) << 2;
        QTest::newRow("±2 at the rims") << jittering({2, 253, 2, 253}, 2, 500) << 2;
        QTest::newRow("±2 while moved in steps of 16")
            << plus(stepped(64, 192, 16, 40), jittering({}, 2, 1000)) << 2;
        QTest::newRow("a slow sweep") << stepped(0, 255, 1, 3) << 0;
        QTest::newRow("a sweep of a step an answer") << stepped(0, 255, 1, 1) << 0;
        // Not held still: where the sweep steps on between a reading and its neighbour, the step
        // adds to the tremor; the distance swept since the hold began does not.
        QTest::newRow("±1 while swept slowly: the tremor and one step")
            << plus(stepped(10, 245, 1, 4), jittering({}, 1, 2000)) << 2;
        QTest::newRow("worn: jumps ±12 at rest") << jumping(128, 12, 7, 300) << 12;
        QTest::newRow("worn: jumps ±12 off-centre") << jumping(60, 12, 5, 300) << 12;
        QTest::newRow("worn: ±12 all the time") << jittering({128, 90, 200, 128}, 12, 500) << 12;
        QTest::newRow("pushed out by 16 and back, two answers each") << [] {
            Samples out;
            for (int i = 0; i < 20; ++i)
                out += repeated({128, 128, 128, 128}, 6) + repeated({144, 112, 144, 112}, 2);
            return out;
        }() << 0;
        QTest::newRow("worn: dips by 12 and never rises") << [] {
            Samples dips = repeated({200, 200, 200, 200}, 300);
            for (qsizetype i = 3; i < dips.size(); i += 9)
                dips[i] = {188, 188, 188, 188};
            return dips;
        }() << 12;
        QTest::newRow("±1 at rest with pushes to the rims")
            << plus(jumping(128, 127, 50, 400), jittering({}, 1, 400)) << 1;
    }
    void noise()
    {
        QFETCH(Samples, samples);
        QFETCH(int, noise);
        const StickStats stats = statsOf(samples);
        for (int a = 0; a < kStickAxisCount; ++a) {
            const auto axis = static_cast<StickAxis>(a);
            QVERIFY2(stats.axis(axis).noise == noise, qPrintable(QStringLiteral("%1: noise %2")
                                                                     .arg(stickAxisName(axis))
                                                                     .arg(stats.axis(axis).noise)));
        }
    }

    // Led round its gate, the right stick is moving all along: no noise, though each axis
    // turns back at its rims.
    void circlingIsNoNoise()
    {
        const StickStats stats = statsOf(circle(1.0) + circle(0.6) + circle(1.0, 0, 720));
        QCOMPARE(stats.axis(StickAxis::RX).noise, 0);
        QCOMPARE(stats.axis(StickAxis::RY).noise, 0);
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
