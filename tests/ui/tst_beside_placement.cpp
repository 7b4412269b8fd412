// SPDX-License-Identifier: MIT
#include "beside_placement.h"

#include <QTest>

class TestBesidePlacement : public QObject
{
    Q_OBJECT
private slots:
    void seed_data();
    void seed();
    void plan_data();
    void plan();
};

// The monitor window's frame at its seed place, and the pad window's frame size.
void TestBesidePlacement::seed_data()
{
    QTest::addColumn<QRect>("neighbour");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QPoint>("seed");
    const QSize monitor(653, 720);
    QTest::newRow("room on the right")
        << QRect(QPoint(487, 51), monitor) << QRect(0, 0, 1920, 1040) << QPoint(1140, 51);
    QTest::newRow("flush with the right edge")
        << QRect(QPoint(547, 51), monitor) << QRect(0, 0, 1920, 1040) << QPoint(1200, 51);
    QTest::newRow("room on the left only")
        << QRect(QPoint(1000, 51), monitor) << QRect(0, 0, 1920, 1040) << QPoint(280, 51);
    QTest::newRow("a task bar on the left")
        << QRect(QPoint(790, 51), monitor) << QRect(60, 0, 1860, 1040) << QPoint(70, 51);
    QTest::newRow("the task bar in the way on the left")
        << QRect(QPoint(760, 51), monitor) << QRect(60, 0, 1860, 1040) << QPoint(1413, 51);
    QTest::newRow("room on neither side")
        << QRect(QPoint(487, 51), monitor) << QRect(0, 0, 1280, 1024) << QPoint(1140, 51);
    QTest::newRow("a second screen to the right")
        << QRect(QPoint(2407, 51), monitor) << QRect(1920, 0, 1920, 1080) << QPoint(3060, 51);
}

void TestBesidePlacement::seed()
{
    QFETCH(QRect, neighbour);
    QFETCH(QRect, available);
    QFETCH(QPoint, seed);
    QCOMPARE(besideSeed(neighbour, QSize(720, 520), available), seed);
}

// The monitor window's frame where it stands, the area, and where the plan puts both. The pad
// window's frames: 726x521 in two columns, 462x968 in one (its height within the area's, with
// the scroll bar's 16 px then), 300 px narrowed at the least.
void TestBesidePlacement::plan_data()
{
    QTest::addColumn<QRect>("neighbour");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QPoint>("neighbourAt");
    QTest::addColumn<QRect>("window");
    QTest::addColumn<PadLayout>("layout");
    QTest::addColumn<bool>("under");
    const QSize monitor(657, 726);
    const QPoint seed(487, 51);
    const auto one = PadLayout::OneColumn;
    const auto two = PadLayout::TwoColumns;
    QTest::newRow("full HD: both stay where they stood")
        << QRect(seed, monitor) << QRect(0, 0, 1920, 1040) << seed << QRect(1144, 51, 726, 521)
        << two << false;
    QTest::newRow("full HD at 125 %: the monitor window moves right as little as makes room")
        << QRect(seed, monitor) << QRect(0, 0, 1536, 834) << QPoint(726, 51)
        << QRect(0, 51, 726, 521) << two << false;
    QTest::newRow("full HD at 125 %, the monitor window further left: it moves left")
        << QRect(QPoint(300, 51), monitor) << QRect(0, 0, 1536, 834) << QPoint(153, 51)
        << QRect(810, 51, 726, 521) << two << false;
    QTest::newRow("1366x768: one column on the left, scrolling down")
        << QRect(QPoint(487, 0), monitor) << QRect(0, 0, 1366, 738) << QPoint(487, 0)
        << QRect(9, 0, 478, 738) << one << false;
    QTest::newRow("1280x720: the monitor window moves left for the one column")
        << QRect(QPoint(300, 0), monitor) << QRect(0, 0, 1280, 690) << QPoint(145, 0)
        << QRect(802, 0, 478, 690) << one << false;
    QTest::newRow("room on the left only, by a task bar on the right")
        << QRect(QPoint(600, 0), monitor) << QRect(0, 0, 1240, 768) << QPoint(583, 0)
        << QRect(105, 0, 478, 768) << one << false;
    QTest::newRow("1280x720 at 125 %: narrowed to the room, the monitor window at the edge")
        << QRect(QPoint(300, 0), monitor) << QRect(0, 0, 1024, 546) << QPoint(367, 0)
        << QRect(0, 0, 367, 546) << one << false;
    QTest::newRow("narrowed, the monitor window nearer the left edge")
        << QRect(QPoint(100, 0), monitor) << QRect(0, 0, 1024, 546) << QPoint(0, 0)
        << QRect(657, 0, 367, 546) << one << false;
    QTest::newRow("the room one pixel short of the narrowest: under")
        << QRect(QPoint(100, 0), monitor) << QRect(0, 0, 956, 546) << QPoint(100, 0)
        << QRect(230, 0, 726, 521) << two << true;
    QTest::newRow("1366x768 at 200 %: no room, under the monitor window on its roomier side")
        << QRect(QPoint(26, 0), QSize(657, 354)) << QRect(0, 0, 683, 354) << QPoint(26, 0)
        << QRect(0, 0, 478, 354) << one << true;
    QTest::newRow("under, two columns as wide as the area would scroll: one column")
        << QRect(QPoint(0, 0), QSize(640, 330)) << QRect(0, 0, 640, 330) << QPoint(0, 0)
        << QRect(162, 0, 478, 330) << one << true;
    QTest::newRow("under, at the edge of the side with more room, in two columns")
        << QRect(QPoint(100, 0), monitor) << QRect(0, 0, 900, 768) << QPoint(100, 0)
        << QRect(174, 0, 726, 521) << two << true;
    QTest::newRow("under, more room on the left")
        << QRect(QPoint(200, 0), monitor) << QRect(0, 0, 900, 768) << QPoint(200, 0)
        << QRect(0, 0, 726, 521) << two << true;
}

void TestBesidePlacement::plan()
{
    QFETCH(QRect, neighbour);
    QFETCH(QRect, available);
    QFETCH(QPoint, neighbourAt);
    QFETCH(QRect, window);
    QFETCH(PadLayout, layout);
    QFETCH(bool, under);
    const QSize oneColumn(478, std::min(968, available.height()));
    // Each arrangement's frame as placeBeside gives it: within the area.
    const QSize twoColumns = QSize(726, 521).boundedTo(available.size());
    const BesidePlan plan = planBeside(neighbour, twoColumns, oneColumn, 300, available);
    QCOMPARE(plan.neighbour.topLeft(), neighbourAt);
    QCOMPARE(plan.neighbour.size(), neighbour.size());
    QCOMPARE(plan.window, window);
    QCOMPARE(plan.layout, layout);
    QCOMPARE(plan.underNeighbour, under);
    QVERIFY(available.contains(plan.window));
    QVERIFY(available.contains(plan.neighbour) || !available.contains(neighbour));
    QCOMPARE(plan.window.intersects(plan.neighbour), under);
}

QTEST_APPLESS_MAIN(TestBesidePlacement)
#include "tst_beside_placement.moc"
