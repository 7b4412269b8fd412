// SPDX-License-Identifier: MIT
#pragma once

#include <QRegularExpression>
#include <QString>

// The figures of a summary that summaryText() wrote, read back by the programs that run
// psxpad-cli and judge its runs; -1 where the summary has no such line.
struct SummaryFigures {
    int sent = -1;
    int answers = -1;
    int unanswered = -1;
    double medianMs = -1;
    double p99Ms = -1;
    double maxMs = -1;
};

inline SummaryFigures readSummary(const QString& text)
{
    SummaryFigures s;
    static const QRegularExpression counts(
        QStringLiteral("psxpad-cli: (\\d+) polls? sent, (\\d+) answers?, (\\d+) unanswered\n"));
    static const QRegularExpression times(
        QStringLiteral("psxpad-cli: answer time: median ([0-9.]+) ms, "
                       "p99 ([0-9.]+) ms, max ([0-9.]+) ms\n"));
    if (const QRegularExpressionMatch c = counts.match(text); c.hasMatch()) {
        s.sent = c.captured(1).toInt();
        s.answers = c.captured(2).toInt();
        s.unanswered = c.captured(3).toInt();
    }
    if (const QRegularExpressionMatch t = times.match(text); t.hasMatch()) {
        s.medianMs = t.captured(1).toDouble();
        s.p99Ms = t.captured(2).toDouble();
        s.maxMs = t.captured(3).toDouble();
    }
    return s;
}
