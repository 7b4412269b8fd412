// SPDX-License-Identifier: MIT
#include "stats.h"

#include <QTest>

#include <algorithm>
#include <numeric>

using Series = std::vector<qint64>;

class TestBenchStats : public QObject
{
    Q_OBJECT
private slots:
    void percentileRanks_data();
    void percentileRanks();
    void summaries_data();
    void summaries();
    void summaryLeavesOrderUnimportant();
    void intervalErrors_data();
    void intervalErrors();
    void meanOfPresent_data();
    void meanOfPresent();
    void medianOfPresent_data();
    void medianOfPresent();
    void ratioOfPresent_data();
    void ratioOfPresent();
    void percentOfCore_data();
    void percentOfCore();
};

using Figures = std::vector<double>;

// Each row: an ascending series, the percentile asked for and the value of its nearest rank.
void TestBenchStats::percentileRanks_data()
{
    QTest::addColumn<Series>("sorted");
    QTest::addColumn<double>("p");
    QTest::addColumn<qint64>("expected");
    Series hundred(100);
    std::iota(hundred.begin(), hundred.end(), 1);
    Series thousand(1000);
    std::iota(thousand.begin(), thousand.end(), 1);
    QTest::newRow("empty") << Series{} << 99.0 << qint64(0);
    QTest::newRow("one value") << Series{42} << 99.0 << qint64(42);
    QTest::newRow("p99 of 1..100 is the 99th") << hundred << 99.0 << qint64(99);
    QTest::newRow("p100 is the maximum") << hundred << 100.0 << qint64(100);
    QTest::newRow("p50 of 1..100") << hundred << 50.0 << qint64(50);
    QTest::newRow("p99 of 1..1000 is the 990th") << thousand << 99.0 << qint64(990);
    QTest::newRow("p99 of ten rounds up to the last")
        << Series{1, 2, 3, 4, 5, 6, 7, 8, 9, 10} << 99.0 << qint64(10);
    QTest::newRow("tiny p takes the first") << Series{5, 7, 9} << 0.1 << qint64(5);
}

void TestBenchStats::percentileRanks()
{
    QFETCH(Series, sorted);
    QFETCH(double, p);
    QFETCH(qint64, expected);
    QCOMPARE(percentile(sorted, p), expected);
}

void TestBenchStats::summaries_data()
{
    QTest::addColumn<Series>("values");
    QTest::addColumn<qint64>("median");
    QTest::addColumn<qint64>("p99");
    QTest::addColumn<qint64>("max");
    QTest::newRow("empty") << Series{} << qint64(0) << qint64(0) << qint64(0);
    QTest::newRow("odd count") << Series{3, 1, 2} << qint64(2) << qint64(3) << qint64(3);
    QTest::newRow("even count takes the middle pair's mean")
        << Series{10, 40, 20, 30} << qint64(25) << qint64(40) << qint64(40);
    QTest::newRow("even mean rounds down") << Series{1, 2} << qint64(1) << qint64(2) << qint64(2);
    QTest::newRow("one outlier in 200 sets max, not p99") << [] {
        Series s(199, 100);
        s.push_back(90000);
        return s;
    }() << qint64(100) << qint64(100) << qint64(90000);
    QTest::newRow("negative values")
        << Series{-5, -1, -3} << qint64(-3) << qint64(-1) << qint64(-1);
}

void TestBenchStats::summaries()
{
    QFETCH(Series, values);
    QFETCH(qint64, median);
    QFETCH(qint64, p99);
    QFETCH(qint64, max);
    const Summary s = summarize(values);
    QCOMPARE(s.n, qsizetype(values.size()));
    QCOMPARE(s.median, median);
    QCOMPARE(s.p99, p99);
    QCOMPARE(s.max, max);
}

void TestBenchStats::summaryLeavesOrderUnimportant()
{
    Series ascending(301);
    std::iota(ascending.begin(), ascending.end(), 0);
    Series shuffled = ascending;
    std::reverse(shuffled.begin(), shuffled.begin() + 150);
    std::rotate(shuffled.begin(), shuffled.begin() + 77, shuffled.end());
    const Summary a = summarize(ascending);
    const Summary b = summarize(shuffled);
    QCOMPARE(b.median, a.median);
    QCOMPARE(b.p99, a.p99);
    QCOMPARE(b.max, a.max);
    QCOMPARE(a.median, qint64(150));
    QCOMPARE(a.p99, qint64(297));
}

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

// A missing figure is negative; it must neither count nor drag the mean down.
void TestBenchStats::meanOfPresent_data()
{
    QTest::addColumn<Figures>("figures");
    QTest::addColumn<double>("expected");
    QTest::newRow("none") << Figures{} << -1.0;
    QTest::newRow("all missing") << Figures{-1, -1} << -1.0;
    QTest::newRow("both there") << Figures{500, 600} << 550.0;
    QTest::newRow("one missing is left out") << Figures{-1, 600} << 600.0;
    QTest::newRow("zero is a figure") << Figures{0, 10} << 5.0;
}

void TestBenchStats::meanOfPresent()
{
    QFETCH(Figures, figures);
    QFETCH(double, expected);
    QCOMPARE(::meanOfPresent(figures), expected);
}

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
