// SPDX-License-Identifier: MIT
#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// One figure of the benchmark. The table and the JSON are both made from a list of these.
struct ResultRow {
    QString key;  // "poll_error_100ms_device_p99"
    QString unit; // "us", "ms", "x", "%", "KiB", ...
    double value = 0;
    QString goal;            // "<= 1.5", empty when the figure has none
    std::optional<bool> met; // set with the goal
    QString detail;          // how it was taken, or what it is made of
};

struct Results {
    std::vector<ResultRow> rows;
    QStringList problems; // what did not run as planned

    // A negative value is a figure that could not be taken: a problem, not a row.
    void add(const QString& key, const QString& unit, double value, const QString& detail = {});
    // The same, with a goal: value <= limit (or < limit when strict).
    void addWithGoal(const QString& key, const QString& unit, double value, double limit,
                     bool strict, const QString& detail = {});
    // key_median, key_p99 and, withMax, key_max of a series; the p99 with the goal p99 <
    // p99Below when that is given. An empty series is a problem, not figures of 0.
    void addSeries(const QString& key, const QString& unit, const std::vector<qint64>& values,
                   const QString& detail = {}, std::optional<double> p99Below = {},
                   bool withMax = false);
    void append(const Results& other);
};

QString formatTable(const Results& results, const QString& machine);
QJsonObject toJson(const Results& results, const QString& machine);
Results fromJson(const QJsonObject& json);
