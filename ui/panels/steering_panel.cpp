// SPDX-License-Identifier: MIT
#include "steering_panel.h"

#include "panel_drawing.h"

#include <QPainter>

#include <cmath>
#include <numbers>

namespace
{
const QString kTwist = QStringLiteral("Csavarás");
constexpr const char* kInputs[] = {"i", "ii", "l"};
const QString kInputNames[] = {QStringLiteral("I"), QStringLiteral("II"), QStringLiteral("L")};
} // namespace

SteeringPanel::SteeringPanel(QWidget* parent) : KindPanel(QStringLiteral("Kormány"), parent) {}

QStringList SteeringPanel::texts() const
{
    return {title(), kTwist};
}

// The twist from 0, turned fully one way, to 255 the other, along a half circle; the mark at
// the top is the middle of the scale.
void SteeringPanel::paintParts(QPainter& painter)
{
    const QRect a = area();
    const QPoint centre(a.center().x(), a.top() + 120);
    const int radius = 100;
    painter.setPen(QPen(Qt::black, 2));
    painter.drawArc(QRect(centre - QPoint(radius, radius), QSize(2 * radius, 2 * radius)), 0,
                    180 * 16);
    painter.drawLine(centre - QPoint(0, radius), centre - QPoint(0, radius - 10));
    const int twist = shownField("twist");
    if (twist >= 0) {
        const double angle = std::numbers::pi * (1.0 - twist / 255.0);
        const QPointF tip(centre.x() + (radius - 6) * std::cos(angle),
                          centre.y() - (radius - 6) * std::sin(angle));
        painter.setPen(QPen(kHeldColour, 3));
        painter.drawLine(QPointF(centre), tip);
    }
    painter.setPen(Qt::black);
    drawText(painter, QRect(a.left(), centre.y() + 8, a.width(), 18),
             QStringLiteral("%1: %2").arg(kTwist, twist >= 0 ? QString::number(twist) : "–"));
    int top = centre.y() + 34;
    for (std::size_t i = 0; i < std::size(kInputs); ++i) {
        drawText(painter, QRect(a.left(), top, 30, 18), kInputNames[i]);
        drawBar(painter, QRect(a.left() + 34, top, a.width() - 34, 18), shownField(kInputs[i]),
                255);
        top += 24;
    }
    paintButtons(painter, QPoint(a.left(), top + 10), 6);
}
