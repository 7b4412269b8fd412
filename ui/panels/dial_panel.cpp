// SPDX-License-Identifier: MIT
#include "dial_panel.h"

#include "panel_drawing.h"

#include <QPainter>

#include <cmath>
#include <numbers>

namespace
{
const QString kCount = QStringLiteral("Állás");
const QString kTurned = QStringLiteral("Forgatás:");
const QString kLeft = QStringLiteral("balra");
const QString kRight = QStringLiteral("jobbra");
} // namespace

DialPanel::DialPanel(QWidget* parent) : KindPanel(QStringLiteral("Tárcsa"), parent) {}

QStringList DialPanel::texts() const
{
    return {title(), kCount, kTurned, kLeft, kRight};
}

// No description says how many counts a turn takes, nor whether the count is a position or a
// change: the pointer goes once round for every 256 counts, and the number is as it came.
void DialPanel::paintParts(QPainter& painter)
{
    const QRect a = area();
    const QPoint centre(a.left() + 110, a.top() + 105);
    const int radius = 95;
    painter.setPen(QPen(Qt::black, 2));
    painter.setBrush(Qt::white);
    painter.drawEllipse(centre, radius, radius);
    const int count = shownField("dial");
    const bool known = reading().field("dial") != nullptr;
    if (known) {
        const double angle = std::numbers::pi / 2 - 2 * std::numbers::pi * (count & 0xff) / 256.0;
        const QPointF tip(centre.x() + (radius - 8) * std::cos(angle),
                          centre.y() - (radius - 8) * std::sin(angle));
        painter.setPen(QPen(kHeldColour, 4));
        painter.drawLine(QPointF(centre), tip);
    }
    painter.setPen(Qt::black);
    const int right = centre.x() + radius + 24;
    drawText(painter, QRect(right, a.top() + 20, a.right() - right, 18),
             QStringLiteral("%1: %2").arg(kCount, known ? QString::number(count) : "–"));
    drawText(painter, QRect(right, a.top() + 56, a.right() - right, 18), kTurned);
    drawButton(painter, QRect(right, a.top() + 80, 64, 22), kLeft, shownField("turned-left") > 0);
    drawButton(painter, QRect(right + 70, a.top() + 80, 64, 22), kRight,
               shownField("turned-right") > 0);
    paintButtons(painter, QPoint(a.left(), centre.y() + radius + 20), 6);
}
