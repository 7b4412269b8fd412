// SPDX-License-Identifier: MIT
#include "report_figures.h"

#include <cmath>
#include <numbers>

double gateRadius()
{
    return kGateFigureSize * 0.4;
}

QList<QPointF> gateTracePoints(const StepFigures& figures)
{
    QList<QPointF> points;
    const double c = kGateFigureSize / 2.0;
    for (int i = 0; i < kGateSectorCount; ++i) {
        const double angle = (i + 0.5) * 2 * std::numbers::pi / kGateSectorCount;
        // A square corner reaches about 1.4 of the way; the figure keeps it inside its frame.
        const double reach = std::min(figures.outline[std::size_t(i)], 1.2);
        points.append({c + reach * gateRadius() * std::cos(angle),
                       c - reach * gateRadius() * std::sin(angle)});
    }
    return points;
}

std::optional<std::pair<double, double>> pressureSpan(const StepFigures& figures)
{
    if (figures.lowest < 0)
        return std::nullopt;
    const double scale = kPressureFigureWidth / 256.0;
    return std::pair{figures.lowest * scale, (figures.highest + 1) * scale};
}

std::pair<double, double> pressureBandEdges()
{
    const double scale = kPressureFigureWidth / 256.0;
    return {0x30 * scale, 0xff * scale};
}
