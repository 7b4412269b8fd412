// SPDX-License-Identifier: MIT
#include "panel_drawing.h"

#include <QPainter>

void drawButton(QPainter& painter, const QRect& place, const QString& name, bool held)
{
    painter.save();
    painter.setPen(Qt::black);
    painter.setBrush(held ? kHeldColour : QColor(Qt::white));
    painter.drawRoundedRect(place.adjusted(0, 0, -1, -1), 4, 4);
    painter.setPen(held ? Qt::white : Qt::black);
    painter.drawText(place, Qt::AlignCenter, name);
    painter.restore();
}

void drawBar(QPainter& painter, const QRect& place, int value, int maximum)
{
    painter.save();
    const QRect bar = place.adjusted(0, 0, -40, -1);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::white);
    painter.drawRect(bar);
    if (value >= 0 && maximum > 0) {
        const int width = (std::min(value, maximum) * (bar.width() - 1) + maximum / 2) / maximum;
        painter.fillRect(QRect(bar.left() + 1, bar.top() + 1, width, bar.height() - 1),
                         kHeldColour);
        painter.drawText(QRect(bar.right() + 6, place.top(), 34, place.height()),
                         Qt::AlignVCenter | Qt::AlignLeft, QString::number(value));
    }
    painter.restore();
}

void drawText(QPainter& painter, const QRect& place, const QString& text)
{
    painter.drawText(place, Qt::AlignVCenter | Qt::AlignLeft, text);
}
