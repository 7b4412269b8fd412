// SPDX-License-Identifier: MIT
#include "series_summary.h"

#include <QTest>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace
{
using Series = std::vector<qint64>;

// Answer times as a line gives them: mostly near one time, a few late.
Series answerTimes(qint64 usual, qint64 spread, int lateOneIn, qint64 late, int n)
{
    std::mt19937_64 random(7);
    std::uniform_int_distribution<qint64> near(usual - spread, usual + spread);
    std::uniform_int_distribution<qint64> far(late / 2, late);
    Series out;
    for (int i = 0; i < n; ++i)
        out.push_back(i % lateOneIn == lateOneIn - 1 ? far(random) : near(random));
    return out;
}

Series range(qint64 from, qint64 to, qint64 by = 1)
{
    Series out;
    for (qint64 v = from; v <= to; v += by)
        out.push_back(v);
    std::shuffle(out.begin(), out.end(), std::mt19937_64(3));
    return out;
}

// How far the histogram's figure may lie from the exact one: none up to 10 ms (1 µs is the
// promise, the counts there are exact), then its share of the value.
qint64 allowedError(qint64 exact)
{
    if (exact <= 10'000)
        return 0;
    return exact / (2 * SeriesHistogram::kStepsPerDoubling) + 1;
}

SeriesHistogram histogramOf(const Series& values)
{
    SeriesHistogram h;
    for (qint64 v : values)
        h.push_back(v);
    return h;
}
} // namespace

Q_DECLARE_METATYPE(Series)

class TestSeriesSummary : public QObject
{
    Q_OBJECT

private slots:
    // The bounded figures against the exact ones of the same series.
    void likeTheExactFigures_data()
    {
        QTest::addColumn<Series>("values");
        QTest::newRow("one value") << Series{4321};
        QTest::newRow("two values: the median between them") << Series{1000, 1003};
        QTest::newRow("the same time over and over") << Series(100'000, 2183);
        QTest::newRow("every µs up to 10 ms") << range(0, 10'000);
        QTest::newRow("either side of 10 ms") << range(9'900, 10'100);
        QTest::newRow("up to 16.4 ms, still exact") << range(16'000, 16'383);
        QTest::newRow("25-byte frames at 250 kHz, one in 50 late")
            << answerTimes(4'300, 200, 50, 150'000, 20'000);
        QTest::newRow("8-byte polls, one in 200 late")
            << answerTimes(900, 100, 200, 1'100'000, 50'000);
        QTest::newRow("every time from 1 ms to 2 s") << range(1'000, 2'000'000, 997);
        QTest::newRow("one answer took minutes") << Series{800, 820, 790, 810, 300'000'000};
        QTest::newRow("a clock that stepped back") << Series{-5, 0, 3, 2, 1};
    }
    void likeTheExactFigures()
    {
        QFETCH(Series, values);
        const SeriesSummary exact = summarizeSeries(values);
        const SeriesSummary bounded = summarizeSeries(histogramOf(values));
        const auto close = [](const char* what, qint64 got, qint64 want) {
            if (std::abs(got - want) <= allowedError(want))
                return true;
            qWarning("%s: %lld, exactly %lld", what, qlonglong(got), qlonglong(want));
            return false;
        };
        QVERIFY(close("median", bounded.median, exact.median));
        QVERIFY(close("p99", bounded.p99, exact.p99));
        QCOMPARE(bounded.max, exact.max);
    }

    // Known series whose figures are known without sorting anything.
    void knownFigures_data()
    {
        QTest::addColumn<Series>("values");
        QTest::addColumn<qint64>("median");
        QTest::addColumn<qint64>("p99");
        QTest::addColumn<qint64>("max");
        QTest::newRow("none") << Series{} << qint64(0) << qint64(0) << qint64(0);
        QTest::newRow("1..1000") << range(1, 1000) << qint64(500) << qint64(990) << qint64(1000);
        QTest::newRow("1..100 and one late") << [] {
            Series s = range(1, 100);
            s.push_back(5'000'000);
            return s;
        }() << qint64(51) << qint64(100) << qint64(5'000'000);
        // Each value once, 10 ms apart from 10 ms: the middle two are 5 s and 5.01 s, kept to
        // 1/128 of them.
        QTest::newRow("10 ms to 10 s") << range(10'000, 10'000'000, 10'000) << qint64(5'005'000)
                                       << qint64(9'900'000) << qint64(10'000'000);
    }
    void knownFigures()
    {
        QFETCH(Series, values);
        QFETCH(qint64, median);
        QFETCH(qint64, p99);
        QFETCH(qint64, max);
        const SeriesHistogram h = histogramOf(values);
        QCOMPARE(h.size(), qint64(values.size()));
        const SeriesSummary s = summarizeSeries(h);
        QVERIFY2(std::abs(s.median - median) <= allowedError(median),
                 qPrintable(QString::number(s.median)));
        QVERIFY2(std::abs(s.p99 - p99) <= allowedError(p99), qPrintable(QString::number(s.p99)));
        QCOMPARE(s.max, max);
    }

    // An hour at --interval 10 is 360,000 answers: the counts take no more for them than for
    // the first.
    void memoryDoesNotGrow()
    {
        SeriesHistogram h;
        h.push_back(900);
        const std::size_t first = h.bytes();
        QVERIFY(first > 0);
        std::mt19937_64 random(1);
        std::uniform_int_distribution<qint64> any(0, SeriesHistogram::kCountedBelow * 2);
        for (int i = 0; i < 360'000; ++i)
            h.push_back(i % 2 ? any(random) : 900 + i % 5000);
        QCOMPARE(h.bytes(), first);
        QCOMPARE(h.size(), qint64(360'001));
    }

    void assignStartsAfresh()
    {
        SeriesHistogram h = histogramOf({50'000, 60'000});
        const Series again{1, 2, 3};
        h.assign(again.begin(), again.end());
        QCOMPARE(h.size(), qint64(3));
        QCOMPARE(summarizeSeries(h).max, qint64(3));
        QCOMPARE(summarizeSeries(h).median, qint64(2));
    }
};

QTEST_APPLESS_MAIN(TestSeriesSummary)
#include "tst_series_summary.moc"
