// SPDX-License-Identifier: MIT
#include "report_html.h"

#include "report_figures.h"
#include "step_text.h"
#include "test_thresholds.h"

#include <QStringList>

namespace
{

QString esc(const QString& text)
{
    return text.toHtmlEscaped();
}

QString gateSvg(const TestStep& step)
{
    const int s = kGateFigureSize;
    QStringList corners;
    for (const QPointF& p : gateTracePoints(step.figures))
        corners << QStringLiteral("%1,%2").arg(p.x(), 0, 'f', 1).arg(p.y(), 0, 'f', 1);
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%1\">"
                          "<rect width=\"%1\" height=\"%1\" fill=\"white\" stroke=\"black\"/>"
                          "<circle cx=\"%2\" cy=\"%2\" r=\"%3\" fill=\"none\" stroke=\"grey\"/>"
                          "<polygon points=\"%4\" fill=\"none\" stroke=\"blue\"/></svg>")
        .arg(s)
        .arg(s / 2)
        .arg(gateRadius())
        .arg(corners.join(' '));
}

QString pressureSvg(const TestStep& step)
{
    const auto [soft, hard] = pressureBandEdges();
    QString span;
    if (const auto range = pressureSpan(step.figures))
        span = QStringLiteral("<rect x=\"%1\" y=\"6\" width=\"%2\" height=\"12\" fill=\"red\"/>")
                   .arg(range->first)
                   .arg(range->second - range->first);
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\">"
                          "<rect width=\"%1\" height=\"%2\" fill=\"white\" stroke=\"black\"/>%3"
                          "<line x1=\"%4\" y1=\"0\" x2=\"%4\" y2=\"%2\" stroke=\"grey\"/>"
                          "<line x1=\"%5\" y1=\"0\" x2=\"%5\" y2=\"%2\" stroke=\"grey\"/></svg>")
        .arg(kPressureFigureWidth)
        .arg(kPressureFigureHeight)
        .arg(span)
        .arg(soft)
        .arg(hard);
}

bool drawn(const TestStep& step)
{
    return (step.kind == StepKind::Stick || step.kind == StepKind::Pressure) &&
           step.result != StepResult::NotMeasurable;
}

QString figure(const TestStep& step, FigureStyle style)
{
    if (!drawn(step))
        return {};
    if (style == FigureStyle::Images)
        return QStringLiteral("<img src=\"%1\">").arg(figureName(step));
    return step.kind == StepKind::Stick ? gateSvg(step) : pressureSvg(step);
}

QString row(const QString& head, const QString& value)
{
    return QStringLiteral("<tr><th align=\"left\">%1</th><td>%2</td></tr>\n").arg(head, value);
}

} // namespace

QString figureName(const TestStep& step)
{
    return QLatin1String(step.kind == StepKind::Stick ? "gate-" : "pressure-") + stepItemName(step);
}

QString reportHtml(const TestRecord& record, FigureStyle style)
{
    QString html = QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
                                  "<title>psxpad test report</title></head><body>\n"
                                  "<h1>psxpad test report</h1>\n<table>\n");
    const QString id = record.padId < 0
                           ? QStringLiteral("-")
                           : QStringLiteral("0x%1").arg(record.padId, 2, 16, QLatin1Char('0'));
    html += row("Pad", esc(QString::fromLatin1(recordKindName(record.kind))) + ", ID " + id);
    html += row("Adapter", esc(adapterDescription(record)));
    html += row("Port", esc(record.port));
    html += row("Date", record.date.toUTC().toString(Qt::ISODate));
    html += row("Serial number", esc(record.serial));
    html += row("Note", esc(record.note).replace('\n', "<br>"));
    html += row("Summary", QStringLiteral("%1 passed, %2 failed, %3 skipped, %4 not measurable, "
                                          "%5 not done")
                               .arg(stepsWith(record, StepResult::Passed))
                               .arg(stepsWith(record, StepResult::Failed))
                               .arg(stepsWith(record, StepResult::Skipped))
                               .arg(stepsWith(record, StepResult::NotMeasurable))
                               .arg(stepsWith(record, StepResult::Pending)));
    html += QStringLiteral("</table>\n<h2>Steps</h2>\n<table border=\"1\" cellpadding=\"3\" "
                           "cellspacing=\"0\">\n<tr><th>Step</th><th>Result</th>"
                           "<th>Figures</th><th></th></tr>\n");
    for (const TestStep& step : record.steps) {
        html += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td><td>%4</td></tr>\n")
                    .arg(esc(stepTitle(step)), esc(stepVerdictText(step)),
                         esc(stepFiguresText(step)), figure(step, style));
    }
    html += QStringLiteral("</table>\n<h2>Thresholds</h2>\n<table border=\"1\" cellpadding=\"3\" "
                           "cellspacing=\"0\">\n");
    for (const ThresholdRow& t : kThresholdTable)
        html += QStringLiteral("<tr><td>%1</td><td>%2 %3</td></tr>\n")
                    .arg(QLatin1String(t.key))
                    .arg(t.value)
                    .arg(QLatin1String(t.unit));
    html += QStringLiteral("</table>\n</body></html>\n");
    return html;
}
