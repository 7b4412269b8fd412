// SPDX-License-Identifier: MIT
#include "stats.h"

#include <QTest>

using Series = std::vector<qint64>;

class TestBenchStats : public QObject
{
    Q_OBJECT
private slots:
    void intervalErrors_data();
    void intervalErrors();
    void medianOfPresent_data();
    void medianOfPresent();
    void ratioOfPresent_data();
    void ratioOfPresent();
    void percentOfCore_data();
    void percentOfCore();
};

using Figures = std::vector<double>;

// Each row: poll timestamps, the set interval and the absolute error of each interval.
void TestBenchStats::intervalErrors_data()
{
    QTest::addColumn<Series>("timestamps");
    QTest::addColumn<qint64>("interval");
    QTest::addColumn<Series>("expected");
    QTest::newRow("none") << Series{} << qint64(100) << Series{};
    QTest::newRow("one poll has no interval") << Series{5} << qint64(100) << Series{};
    QTest::newRow("on time") << Series{0, 100, 200} << qint64(100) << Series{0, 0};
    QTest::newRow("late and early count alike")
        << Series{1000, 1103, 1200, 1301} << qint64(100) << Series{3, 3, 1};
    QTest::newRow("a missed tick") << Series{0, 200} << qint64(100) << Series{100};
}

void TestBenchStats::intervalErrors()
{
    QFETCH(Series, timestamps);
    QFETCH(qint64, interval);
    QFETCH(Series, expected);
    QCOMPARE(::intervalErrors(timestamps, interval), expected);
}

// A missing figure is negative; it must neither count nor stand in for the lowest.
void TestBenchStats::medianOfPresent_data()
{
    QTest::addColumn<Figures>("figures");
    QTest::addColumn<double>("expected");
    QTest::newRow("none") << Figures{} << -1.0;
    QTest::newRow("all missing") << Figures{-1, -1} << -1.0;
    QTest::newRow("odd count, any order") << Figures{1.16, 1.05, 1.3} << 1.16;
    QTest::newRow("even count takes the middle pair's mean") << Figures{4, 1, 3, 2} << 2.5;
    QTest::newRow("a missing one is left out, not the lowest") << Figures{-1, 5, 7, 9} << 7.0;
}

void TestBenchStats::medianOfPresent()
{
    QFETCH(Figures, figures);
    QFETCH(double, expected);
    QCOMPARE(::medianOfPresent(figures), expected);
}

void TestBenchStats::ratioOfPresent_data()
{
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("b");
    QTest::addColumn<double>("expected");
    QTest::newRow("plain") << 650.0 << 500.0 << 1.3;
    QTest::newRow("a missing") << -1.0 << 500.0 << -1.0;
    QTest::newRow("b missing") << 650.0 << -1.0 << -1.0;
    QTest::newRow("b zero") << 650.0 << 0.0 << -1.0;
    QTest::newRow("a zero") << 0.0 << 500.0 << 0.0;
}

void TestBenchStats::ratioOfPresent()
{
    QFETCH(double, a);
    QFETCH(double, b);
    QFETCH(double, expected);
    QCOMPARE(::ratioOfPresent(a, b), expected);
}

void TestBenchStats::percentOfCore_data()
{
    QTest::addColumn<qint64>("cpuUs");
    QTest::addColumn<qint64>("wallUs");
    QTest::addColumn<double>("expected");
    QTest::newRow("idle") << qint64(0) << qint64(5000000) << 0.0;
    QTest::newRow("a twentieth") << qint64(250000) << qint64(5000000) << 5.0;
    QTest::newRow("two threads busy") << qint64(2000000) << qint64(1000000) << 200.0;
    QTest::newRow("no wall time") << qint64(10) << qint64(0) << -1.0;
    QTest::newRow("cpu missing") << qint64(-1) << qint64(1000) << -1.0;
}

void TestBenchStats::percentOfCore()
{
    QFETCH(qint64, cpuUs);
    QFETCH(qint64, wallUs);
    QFETCH(double, expected);
    QCOMPARE(::percentOfCore(cpuUs, wallUs), expected);
}

QTEST_APPLESS_MAIN(TestBenchStats)
#include "tst_bench_stats.moc"
