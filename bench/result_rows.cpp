// SPDX-License-Identifier: MIT
#include "result_rows.h"

#include "series_summary.h"

#include <QJsonArray>
#include <QTextStream>

#include <cmath>

// Collects benchmark figures as rows and turns them into a text table or JSON, and JSON back into
// rows. Series and goals both go through add(), so a negative value becomes a problem whichever
// way it arrives. Rows keep the order in which they were added, in both outputs. A goal and its
// verdict are set together, and the formatters rely on that when they read the verdict.
void Results::add(const QString& key, const QString& unit, double value, const QString& detail)
{
    if (value < 0)
        problems.append(key + QStringLiteral(" could not be measured"));
    else
        rows.push_back({key, unit, value, {}, std::nullopt, detail});
}

void Results::addWithGoal(const QString& key, const QString& unit, double value, double limit,
                          bool strict, const QString& detail)
{
    add(key, unit, value, detail);
    // add() pushed no row for a negative value, so rows.back() would be an earlier figure, or
    // nothing at all in an empty list.
    if (value < 0)
        return;
    ResultRow& row = rows.back();
    row.goal = (strict ? QStringLiteral("< ") : QStringLiteral("<= ")) + QString::number(limit);
    // A value equal to the limit tells the two apart: 1000 against 1000 misses a strict goal and
    // meets the other.
    row.met = strict ? value < limit : value <= limit;
}

void Results::addSeries(const QString& key, const QString& unit, const std::vector<qint64>& values,
                        const QString& detail, std::optional<double> p99Below, bool withMax)
{
    if (values.empty()) {
        problems.append(key + QStringLiteral(" could not be measured: no values"));
        return;
    }
    const SeriesSummary s = summarizeSeries(values);
    // Only the median row carries the detail, so the note is not repeated for the p99 and the
    // maximum.
    add(key + QStringLiteral("_median"), unit, double(s.median), detail);
    if (p99Below)
        addWithGoal(key + QStringLiteral("_p99"), unit, double(s.p99), *p99Below, true);
    else
        add(key + QStringLiteral("_p99"), unit, double(s.p99));
    if (withMax)
        add(key + QStringLiteral("_max"), unit, double(s.max));
}

void Results::append(const Results& other)
{
    rows.insert(rows.end(), other.rows.begin(), other.rows.end());
    problems += other.problems;
}

namespace
{
QString number(double value)
{
    // Whole numbers as they are, small ones with the places that tell them apart.
    const double magnitude = std::fabs(value);
    // 250.6 prints as 251, 42.37 as 42.4, 3.14159 as 3.14 and 0.1234 as 0.123, while a whole 5
    // prints as plain 5.
    const int places = magnitude >= 100 ? 0 : magnitude >= 10 ? 1 : magnitude >= 1 ? 2 : 3;
    return QString::number(value, 'f', value == std::round(value) ? 0 : places);
}
} // namespace

QString formatTable(const Results& results, const QString& machine)
{
    QString text;
    QTextStream out(&text);
    out << "machine: " << machine << "\n\n";
    for (const ResultRow& row : results.rows) {
        const QString goal =
            row.goal.isEmpty()
                ? QString()
                : row.goal + (*row.met ? QStringLiteral(" met") : QStringLiteral(" NOT met"));
        // A stream's field width stays in force until changed, so it goes back to 0 before each
        // separator and the detail. Longer text is not cut; it pushes the later columns right.
        out << qSetFieldWidth(42) << Qt::left << row.key << qSetFieldWidth(16) << Qt::right
            << number(row.value) << qSetFieldWidth(0) << ' ' << qSetFieldWidth(4) << Qt::left
            << row.unit << qSetFieldWidth(18) << goal << qSetFieldWidth(0) << ' ' << row.detail
            << '\n';
    }
    for (const QString& problem : results.problems)
        out << "problem: " << problem << '\n';
    return text;
}

QJsonObject toJson(const Results& results, const QString& machine)
{
    QJsonArray rows;
    for (const ResultRow& row : results.rows) {
        // Values are stored to three decimals, 1.23456 as 1.235, so a reloaded figure can differ
        // slightly from the measured one. The verdict is stored as such, not worked out again from
        // the rounded value.
        QJsonObject o{{QStringLiteral("key"), row.key},
                      {QStringLiteral("unit"), row.unit},
                      {QStringLiteral("value"), std::round(row.value * 1000) / 1000}};
        if (!row.goal.isEmpty()) {
            o.insert(QStringLiteral("goal"), row.goal);
            o.insert(QStringLiteral("met"), *row.met);
        }
        if (!row.detail.isEmpty())
            o.insert(QStringLiteral("detail"), row.detail);
        rows.append(o);
    }
    return {{QStringLiteral("machine"), machine},
            {QStringLiteral("rows"), rows},
            {QStringLiteral("problems"), QJsonArray::fromStringList(results.problems)}};
}

Results fromJson(const QJsonObject& json)
{
    Results results;
    // Absent keys read as empty text, 0 or an empty list, so incomplete input gives sparse rows
    // instead of an error.
    for (const QJsonValue& value : json.value(QStringLiteral("rows")).toArray()) {
        const QJsonObject o = value.toObject();
        ResultRow row{o.value(QStringLiteral("key")).toString(),
                      o.value(QStringLiteral("unit")).toString(),
                      o.value(QStringLiteral("value")).toDouble(),
                      {},
                      std::nullopt,
                      o.value(QStringLiteral("detail")).toString()};
        row.goal = o.value(QStringLiteral("goal")).toString();
        // The verdict stays unset without a goal, which keeps "no goal" distinct from "not met".
        if (!row.goal.isEmpty())
            row.met = o.value(QStringLiteral("met")).toBool();
        results.rows.push_back(row);
    }
    for (const QJsonValue& problem : json.value(QStringLiteral("problems")).toArray())
        results.problems.append(problem.toString());
    return results;
}
