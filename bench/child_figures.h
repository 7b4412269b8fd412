// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

// Figures that a child run of the benchmark hands back on its standard output, one a line:
// "figure NAME VALUE", "note NAME TEXT" or "problem TEXT".
void printFigure(const char* name, double value);
void printNote(const char* name, const QString& text);
void printProblem(const QString& text);

struct ChildFigures {
    QMap<QString, double> values;
    QMap<QString, QString> notes;
    QStringList problems;
    // `fallback` when the child did not give the figure.
    double value(const QString& name, double fallback = -1) const
    {
        return values.value(name, fallback);
    }
};

// Other lines (anything Qt prints) are left out.
ChildFigures parseChildFigures(const QByteArray& output);
