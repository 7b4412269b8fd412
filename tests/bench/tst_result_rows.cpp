// SPDX-License-Identifier: MIT
#include "result_rows.h"

#include <QJsonArray>
#include <QTest>

// The table and the JSON are both made from one list of rows: every row, its goal and whether it
// was met must reach both, and the JSON a scenario's process writes must come back whole.
class TestResultRows : public QObject
{
    Q_OBJECT
private slots:
    void goals_data();
    void goals();
    void missingFigureIsAProblemNotARow();
    void seriesGoalIsOnTheP99();
    void emptySeriesIsAProblemNotZeros();
    void tableAndJsonCarryTheSameRows();
    void jsonComesBackWhole();
};

void TestResultRows::goals_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("limit");
    QTest::addColumn<bool>("strict");
    QTest::addColumn<bool>("met");
    QTest::addColumn<QString>("goal");
    QTest::newRow("under") << 1.05 << 1.1 << false << true << "<= 1.1";
    QTest::newRow("at the limit, not strict") << 1.1 << 1.1 << false << true << "<= 1.1";
    QTest::newRow("at the limit, strict") << 1000.0 << 1000.0 << true << false << "< 1000";
    QTest::newRow("over") << 1.65 << 1.1 << false << false << "<= 1.1";
    QTest::newRow("zero is a figure") << 0.0 << 5.0 << true << true << "< 5";
}

void TestResultRows::goals()
{
    QFETCH(double, value);
    QFETCH(double, limit);
    QFETCH(bool, strict);
    QFETCH(bool, met);
    QFETCH(QString, goal);
    Results r;
    r.addWithGoal(QStringLiteral("k"), QStringLiteral("x"), value, limit, strict);
    QCOMPARE(r.rows.size(), std::size_t(1));
    QCOMPARE(r.rows[0].goal, goal);
    QVERIFY(r.rows[0].met.has_value());
    QCOMPARE(*r.rows[0].met, met);
    QVERIFY(r.problems.isEmpty());
}

void TestResultRows::missingFigureIsAProblemNotARow()
{
    Results r;
    r.add(QStringLiteral("plain"), QStringLiteral("us"), -1);
    r.addWithGoal(QStringLiteral("with_goal"), QStringLiteral("x"), -1, 1.1, false);
    QVERIFY(r.rows.empty());
    QCOMPARE(r.problems.size(), 2);
    QVERIFY(r.problems[1].contains(QStringLiteral("with_goal")));
}

void TestResultRows::seriesGoalIsOnTheP99()
{
    // 100 values: the median is 5, the p99 the second largest, 90; the largest, 500, the max.
    std::vector<qint64> values(97, 5);
    values.push_back(80);
    values.push_back(90);
    values.push_back(500);
    Results r;
    r.addSeries(QStringLiteral("lat"), QStringLiteral("us"), values, QStringLiteral("n"), 85, true);
    QCOMPARE(r.rows.size(), std::size_t(3));
    QCOMPARE(r.rows[0].key, QStringLiteral("lat_median"));
    QCOMPARE(r.rows[0].value, 5.0);
    QVERIFY(!r.rows[0].met.has_value());
    QCOMPARE(r.rows[1].key, QStringLiteral("lat_p99"));
    QCOMPARE(r.rows[1].value, 90.0);
    QCOMPARE(r.rows[1].met, std::optional<bool>(false));
    QCOMPARE(r.rows[2].key, QStringLiteral("lat_max"));
    QCOMPARE(r.rows[2].value, 500.0);
}

void TestResultRows::emptySeriesIsAProblemNotZeros()
{
    Results r;
    r.addSeries(QStringLiteral("lat"), QStringLiteral("us"), {}, {}, 1000, true);
    QVERIFY(r.rows.empty());
    QCOMPARE(r.problems.size(), 1);
    QVERIFY(r.problems[0].contains(QStringLiteral("lat")));
}

void TestResultRows::tableAndJsonCarryTheSameRows()
{
    Results r;
    r.add(QStringLiteral("answer_to_screen_median"), QStringLiteral("us"), 59,
          QStringLiteral("n = 9990"));
    r.addWithGoal(QStringLiteral("at_rest_tool_over_floor"), QStringLiteral("x"), 1.65, 1.1, false);
    r.problems.append(QStringLiteral("something went wrong"));
    const QString table = formatTable(r, QStringLiteral("a machine"));
    const QJsonObject json = toJson(r, QStringLiteral("a machine"));
    const QJsonArray rows = json.value(QStringLiteral("rows")).toArray();
    QCOMPARE(rows.size(), 2);
    for (std::size_t i = 0; i < r.rows.size(); ++i) {
        const QJsonObject row = rows[qsizetype(i)].toObject();
        QCOMPARE(row.value(QStringLiteral("key")).toString(), r.rows[i].key);
        QCOMPARE(row.value(QStringLiteral("value")).toDouble(), r.rows[i].value);
        const QString line = table.section(QLatin1Char('\n'), int(i) + 2, int(i) + 2);
        QVERIFY2(line.startsWith(r.rows[i].key), qPrintable(line));
        QVERIFY2(line.contains(r.rows[i].unit), qPrintable(line));
    }
    QVERIFY(table.contains(QStringLiteral("1.65 x")));
    QVERIFY(table.contains(QStringLiteral("<= 1.1 NOT met")));
    QVERIFY(table.contains(QStringLiteral("n = 9990")));
    QVERIFY(table.contains(QStringLiteral("problem: something went wrong")));
    QCOMPARE(rows[1].toObject().value(QStringLiteral("met")).toBool(), false);
    QVERIFY(!rows[0].toObject().contains(QStringLiteral("goal")));
    QCOMPARE(json.value(QStringLiteral("problems")).toArray().size(), 1);
}

void TestResultRows::jsonComesBackWhole()
{
    Results r;
    r.add(QStringLiteral("rss_after_10"), QStringLiteral("KiB"), 31720, QStringLiteral("peak"));
    r.addWithGoal(QStringLiteral("exit"), QStringLiteral("ms"), 17.3, 1000, true);
    r.problems.append(QStringLiteral("a problem"));
    const Results back = fromJson(toJson(r, QStringLiteral("m")));
    QCOMPARE(back.rows.size(), r.rows.size());
    for (std::size_t i = 0; i < r.rows.size(); ++i) {
        QCOMPARE(back.rows[i].key, r.rows[i].key);
        QCOMPARE(back.rows[i].unit, r.rows[i].unit);
        QCOMPARE(back.rows[i].value, r.rows[i].value);
        QCOMPARE(back.rows[i].goal, r.rows[i].goal);
        QCOMPARE(back.rows[i].met, r.rows[i].met);
        QCOMPARE(back.rows[i].detail, r.rows[i].detail);
    }
    QCOMPARE(back.problems, r.problems);
}

QTEST_APPLESS_MAIN(TestResultRows)
#include "tst_result_rows.moc"
