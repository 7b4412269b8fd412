// SPDX-License-Identifier: MIT
#pragma once

#include "test_record.h"

#include <QString>

// The report as an HTML page. A page for a browser carries its figures as SVG; for Qt's text
// document (the PDF), which draws no SVG, each figure is an <img> whose name figureName() gives,
// to be drawn by the caller.
enum class FigureStyle { Svg, Images };

QString reportHtml(const TestRecord& record, FigureStyle style);
// "gate-left", "pressure-r2": the resource a figure is drawn into.
QString figureName(const TestStep& step);
