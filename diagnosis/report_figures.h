// SPDX-License-Identifier: MIT
#pragma once

#include "test_step.h"

#include <QList>
#include <QPointF>

// The drawn figures' geometry, the same for the HTML page's SVG and the PDF's pictures.
inline constexpr int kGateFigureSize = 160;
inline constexpr int kPressureFigureWidth = 256;
inline constexpr int kPressureFigureHeight = 24;

// The outline a stick reached, one corner per 10-degree sector at the sector's middle, in a
// square of kGateFigureSize with up at the top; the round gate has radius 0.4 of it.
QList<QPointF> gateTracePoints(const StepFigures& figures);
double gateRadius();
// A pressure step's lightest to hardest press as x from 0 to kPressureFigureWidth; nothing
// before a press.
std::optional<std::pair<double, double>> pressureSpan(const StepFigures& figures);
// Where the soft band ends and the hard band starts, as x.
std::pair<double, double> pressureBandEdges();
