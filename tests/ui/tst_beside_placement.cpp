// SPDX-License-Identifier: MIT
#include "beside_placement.h"

#include <QTest>

class TestBesidePlacement : public QObject
{
    Q_OBJECT
private slots:
    void seed_data();
    void seed();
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

QTEST_APPLESS_MAIN(TestBesidePlacement)
#include "tst_beside_placement.moc"
