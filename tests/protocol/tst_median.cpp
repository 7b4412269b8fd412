// SPDX-License-Identifier: MIT
// The one median every figure of the house is taken by: the CLI's summary, the benchmark's
// stretches and the sticks' levels.
#include "median.h"

#include <QTest>

#include <algorithm>
#include <vector>

using Values = std::vector<long long>;
using Figures = std::vector<double>;

class TestMedian : public QObject
{
    Q_OBJECT
private slots:
    void wholeNumbers_data();
    void wholeNumbers();
    void figures_data();
    void figures();
    void middleRanks_data();
    void middleRanks();
};

// Each row is given in every order its values can come in: the median must not depend on it.
void TestMedian::wholeNumbers_data()
{
    QTest::addColumn<Values>("values");
    QTest::addColumn<long long>("median");
    QTest::addColumn<long long>("lower");
    QTest::newRow("one") << Values{7} << 7LL << 7LL;
    QTest::newRow("odd count") << Values{9, 1, 5} << 5LL << 5LL;
    QTest::newRow("even count, halfway rounded down") << Values{1, 4, 2, 7} << 3LL << 2LL;
    QTest::newRow("even count, halfway exact") << Values{10, 30, 20, 40} << 25LL << 20LL;
    QTest::newRow("repeated middle") << Values{3, 3, 3, 8, 1} << 3LL << 3LL;
    QTest::newRow("the lower middle repeated below") << Values{2, 2, 2, 9, 9, 9} << 5LL << 2LL;
    QTest::newRow("negative values") << Values{-5, -1, -3, -2} << -3LL << -3LL;
    QTest::newRow("a far outlier moves nothing")
        << Values{100, 101, 102, 1000000} << 101LL << 101LL;
}

void TestMedian::wholeNumbers()
{
    QFETCH(Values, values);
    QFETCH(long long, median);
    QFETCH(long long, lower);
    std::sort(values.begin(), values.end());
    do {
        Values copy = values;
        QCOMPARE(medianOf(copy.begin(), copy.end()), median);
        copy = values;
        QCOMPARE(lowerMedianOf(copy.begin(), copy.end()), lower);
    } while (std::next_permutation(values.begin(), values.end()));
}

void TestMedian::figures_data()
{
    QTest::addColumn<Figures>("figures");
    QTest::addColumn<double>("median");
    QTest::newRow("odd count") << Figures{1.3, 1.05, 1.16} << 1.16;
    QTest::newRow("even count takes the middle pair's mean") << Figures{4, 1, 3, 2} << 2.5;
    QTest::newRow("halves are kept") << Figures{0.5, 1.0} << 0.75;
}

void TestMedian::figures()
{
    QFETCH(Figures, figures);
    QFETCH(double, median);
    QCOMPARE(medianOf(figures.begin(), figures.end()), median);
}

void TestMedian::middleRanks_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("lower");
    QTest::addColumn<int>("upper");
    QTest::newRow("1") << 1 << 0 << 0;
    QTest::newRow("2") << 2 << 0 << 1;
    QTest::newRow("5") << 5 << 2 << 2;
    QTest::newRow("100") << 100 << 49 << 50;
}

void TestMedian::middleRanks()
{
    QFETCH(int, n);
    QFETCH(int, lower);
    QFETCH(int, upper);
    const MiddleRanks ranks = ::middleRanks(std::size_t(n));
    QCOMPARE(int(ranks.lower), lower);
    QCOMPARE(int(ranks.upper), upper);
}

QTEST_APPLESS_MAIN(TestMedian)
#include "tst_median.moc"
