// SPDX-License-Identifier: MIT
#include "report_pdf.h"

#include "report_figures.h"
#include "report_html.h"

#include <QFile>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPolygonF>
#include <QTextDocument>

namespace
{

// Drawn at twice the size for print, shown at the figure's size.
constexpr int kScale = 2;

QImage gateImage(const TestStep& step)
{
    QImage image(kGateFigureSize * kScale, kGateFigureSize * kScale, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(kScale, kScale);
    p.setPen(Qt::black);
    p.drawRect(0, 0, kGateFigureSize - 1, kGateFigureSize - 1);
    p.setPen(Qt::gray);
    const double c = kGateFigureSize / 2.0;
    p.drawEllipse(QPointF(c, c), gateRadius(), gateRadius());
    p.setPen(QPen(Qt::blue, 1.5));
    p.drawPolygon(QPolygonF(gateTracePoints(step.figures)));
    return image;
}

QImage pressureImage(const TestStep& step)
{
    QImage image(kPressureFigureWidth * kScale, kPressureFigureHeight * kScale,
                 QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.scale(kScale, kScale);
    if (const auto span = pressureSpan(step.figures))
        p.fillRect(QRectF(span->first, 6, span->second - span->first, 12), Qt::red);
    p.setPen(Qt::gray);
    const auto [soft, hard] = pressureBandEdges();
    p.drawLine(QPointF(soft, 0), QPointF(soft, kPressureFigureHeight));
    p.drawLine(QPointF(hard, 0), QPointF(hard, kPressureFigureHeight));
    p.setPen(Qt::black);
    p.drawRect(0, 0, kPressureFigureWidth - 1, kPressureFigureHeight - 1);
    return image;
}

} // namespace

bool writeReportPdf(const TestRecord& record, const QString& path)
{
    QTextDocument document;
    for (const TestStep& step : record.steps) {
        if (step.result == StepResult::NotMeasurable)
            continue;
        if (step.kind == StepKind::Stick)
            document.addResource(QTextDocument::ImageResource, QUrl(figureName(step)),
                                 gateImage(step).scaled(kGateFigureSize, kGateFigureSize,
                                                        Qt::KeepAspectRatio,
                                                        Qt::SmoothTransformation));
        else if (step.kind == StepKind::Pressure)
            document.addResource(
                QTextDocument::ImageResource, QUrl(figureName(step)),
                pressureImage(step).scaled(kPressureFigureWidth, kPressureFigureHeight,
                                           Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    document.setHtml(reportHtml(record, FigureStyle::Images));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QPdfWriter writer(&file);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(96);
    writer.setTitle(QStringLiteral("psxpad test report"));
    writer.setCreator(QStringLiteral("psxpad"));
    document.setPageSize(QSizeF(writer.width(), writer.height()));
    document.print(&writer);
    return file.error() == QFile::NoError;
}
