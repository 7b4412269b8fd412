// SPDX-License-Identifier: MIT
#include "stick_outline.h"

#include <QRandomGenerator>
#include <QTest>

#include <cmath>
#include <numbers>

namespace
{
ControllerState analogAnswer(QPoint left, QPoint right)
{
    ControllerState s;
    s.psxid = 0x73;
    s.ljoyLR = std::uint8_t(left.x());
    s.ljoyUD = std::uint8_t(left.y());
    s.rjoyLR = std::uint8_t(right.x());
    s.rjoyUD = std::uint8_t(right.y());
    return s;
}

QPoint clampToAxes(double x, double y)
{
    return {std::clamp(int(std::lround(x)), 0, 255), std::clamp(int(std::lround(y)), 0, 255)};
}

using Walk = QList<QPoint>;

Walk circle(double radius, int step)
{
    Walk walk;
    for (int d = 0; d < 720; d += step) {
        const double a = d * std::numbers::pi / 180;
        walk.append(clampToAxes(128 + radius * std::cos(a), 128 - radius * std::sin(a)));
    }
    return walk;
}

Walk randomWalk(quint32 seed, int steps)
{
    QRandomGenerator random(seed);
    Walk walk;
    double x = 128;
    double y = 128;
    for (int i = 0; i < steps; ++i) {
        x = std::clamp(x + random.bounded(-9, 10), 0.0, 255.0);
        y = std::clamp(y + random.bounded(-9, 10), 0.0, 255.0);
        walk.append(clampToAxes(x, y));
    }
    return walk;
}

// Long at rest left of the middle, then out to every edge: the centre moves under the outline.
Walk driftingCentre()
{
    Walk walk;
    for (int i = 0; i < 30; ++i)
        walk.append({100 + i % 3, 128});
    walk += circle(120, 7);
    for (int i = 0; i < 200; ++i)
        walk.append({150 + i % 2, 140});
    walk += circle(127, 11);
    return walk;
}
} // namespace

// The outline kept from answer to answer is the one the statistics give, at every answer.
class TestStickOutline : public QObject
{
    Q_OBJECT
private slots:
    void keptOutlineIsTheStatisticsOutline_data();
    void keptOutlineIsTheStatisticsOutline();
};

void TestStickOutline::keptOutlineIsTheStatisticsOutline_data()
{
    QTest::addColumn<Walk>("walk");
    QTest::newRow("round the gate twice") << circle(127, 3);
    QTest::newRow("round a worn gate, then the whole") << circle(90, 5) + circle(127, 5);
    QTest::newRow("random walk") << randomWalk(7, 1500);
    QTest::newRow("another random walk") << randomWalk(12345, 1500);
    QTest::newRow("the centre moves") << driftingCentre();
}

void TestStickOutline::keptOutlineIsTheStatisticsOutline()
{
    QFETCH(Walk, walk);
    StickStats stats;
    StickOutline kept(Stick::Left);
    for (qsizetype i = 0; i < walk.size(); ++i) {
        // The right stick goes the other way round, so the two sticks' data never coincide.
        const QPoint left = walk[i];
        const QPoint right(255 - left.x(), left.y());
        stats.add(analogAnswer(left, right));
        const QPoint centre(stats.axis(StickAxis::LX).centre, stats.axis(StickAxis::LY).centre);
        kept.update(stats, centre, left);
        StickOutline fresh(Stick::Left);
        fresh.update(stats, centre, left);
        if (kept.points() != fresh.points())
            QFAIL(qPrintable(QStringLiteral("differs after answer %1 at %2,%3")
                                 .arg(i)
                                 .arg(left.x())
                                 .arg(left.y())));
    }
}

QTEST_MAIN(TestStickOutline)
#include "tst_stick_outline.moc"
