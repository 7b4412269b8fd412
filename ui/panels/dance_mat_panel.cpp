// SPDX-License-Identifier: MIT
#include "dance_mat_panel.h"

#include "panel_drawing.h"

#include <QPainter>

namespace
{
const QString kOpposite = QStringLiteral("Ellentétes nyilak egyszerre.");
const QColor kOppositeColour(200, 0, 0);

struct Arrow {
    const char* name;
    QString glyph;
    int row;
    int column;
};
const Arrow kArrows[] = {
    {"up", QStringLiteral("↑"), 0, 1},
    {"left", QStringLiteral("←"), 1, 0},
    {"right", QStringLiteral("→"), 1, 2},
    {"down", QStringLiteral("↓"), 2, 1},
};
} // namespace

DanceMatPanel::DanceMatPanel(QWidget* parent) : KindPanel(QStringLiteral("Táncszőnyeg"), parent) {}

QStringList DanceMatPanel::texts() const
{
    return {title(), kOpposite};
}

bool DanceMatPanel::oppositeArrowsShown() const
{
    return (shownHeld("left") && shownHeld("right")) || (shownHeld("up") && shownHeld("down"));
}

void DanceMatPanel::paintParts(QPainter& painter)
{
    const QRect a = area();
    const int cell = 72;
    const QPoint origin(a.left() + (a.width() - 3 * cell) / 2, a.top() + 4);
    QFont big = painter.font();
    if (big.pointSize() > 0)
        big.setPointSize(big.pointSize() * 2);
    else
        big.setPixelSize(big.pixelSize() * 2);
    for (const Arrow& arrow : kArrows) {
        const QRect place(origin + QPoint(arrow.column * cell, arrow.row * cell),
                          QSize(cell - 6, cell - 6));
        const bool held = shownHeld(arrow.name);
        const char* other = arrow.row == 1 ? (arrow.column == 0 ? "right" : "left")
                                           : (arrow.row == 0 ? "down" : "up");
        const bool opposite = held && shownHeld(other);
        painter.setPen(QPen(opposite ? kOppositeColour : QColor(Qt::black), opposite ? 4 : 1));
        painter.setBrush(held ? kHeldColour : QColor(Qt::white));
        painter.drawRect(place);
        painter.setPen(held ? Qt::white : Qt::black);
        const QFont font = painter.font();
        painter.setFont(big);
        painter.drawText(place, Qt::AlignCenter, arrow.glyph);
        painter.setFont(font);
    }
    int top = origin.y() + 3 * cell + 4;
    painter.setPen(kOppositeColour);
    if (oppositeArrowsShown())
        drawText(painter, QRect(a.left(), top, a.width(), 18), kOpposite);
    painter.setPen(Qt::black);
    paintButtons(painter, QPoint(a.left(), top + 26), 5, {76, 22});
}
