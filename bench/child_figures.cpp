// SPDX-License-Identifier: MIT
#include "child_figures.h"

#include <QList>

#include <cstdio>

// Carries figures, notes and problems from a child run to its parent as text lines, with the print
// functions and the parser sharing one format. Each line is flushed at once, because output to a
// pipe is buffered and would be lost if the child died.
void printFigure(const char* name, double value)
{
    std::printf("figure %s %.3f\n", name, value);
    std::fflush(stdout);
}

void printNote(const char* name, const QString& text)
{
    std::printf("note %s %s\n", name, qPrintable(text));
    std::fflush(stdout);
}

void printProblem(const QString& text)
{
    std::printf("problem %s\n", qPrintable(text));
    std::fflush(stdout);
}

ChildFigures parseChildFigures(const QByteArray& output)
{
    ChildFigures figures;
    for (const QByteArray& line : output.split('\n')) {
        if (line.startsWith("problem ")) {
            figures.problems.append(QString::fromUtf8(line.mid(8)));
            continue;
        }
        if (line.startsWith("note ")) {
            const QByteArray rest = line.mid(5).trimmed();
            const qsizetype space = rest.indexOf(' ');
            // A note needs both a name and text; without a space between them it is dropped.
            if (space > 0)
                figures.notes.insert(QString::fromLatin1(rest.left(space)),
                                     QString::fromUtf8(rest.mid(space + 1)));
            continue;
        }
        const QList<QByteArray> parts = line.trimmed().split(' ');
        bool ok = false;
        // A figure needs exactly three parts and a readable number. A repeated name keeps its last
        // value.
        const double value = parts.size() == 3 ? parts[2].toDouble(&ok) : 0;
        if (parts.size() == 3 && parts[0] == "figure" && ok)
            figures.values.insert(QString::fromLatin1(parts[1]), value);
    }
    return figures;
}
