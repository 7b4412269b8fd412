// SPDX-License-Identifier: MIT
#include "mouse_trail_panel.h"

#include "panel_drawing.h"

#include <QPainter>
#include <QPushButton>

#include <algorithm>

namespace
{
const QString kMoved = QStringLiteral("Elmozdulás");
const QString kPlace = QStringLiteral("Helyzet");

// The place's points scaled alike on both axes to fit `frame`, 0, 0 among them, and never
// less than 64 counts either way from it, so that a mouse at rest draws no blown-up noise.
QList<QPointF> fitted(const QList<QPoint>& trail, const QRectF& frame)
{
    int reach = 64;
    for (const QPoint& p : trail)
        reach = std::max({reach, std::abs(p.x()), std::abs(p.y())});
    const double scale = (std::min(frame.width(), frame.height()) / 2 - 4) / reach;
    QList<QPointF> points;
    points.reserve(trail.size());
    for (const QPoint& p : trail)
        points.append(frame.center() + QPointF(p) * scale);
    return points;
}
} // namespace

MouseTrailPanel::MouseTrailPanel(QWidget* parent) : KindPanel(QStringLiteral("Egér"), parent)
{
    m_clear = new QPushButton(QStringLiteral("Törlés"), this);
    m_clear->setObjectName(QStringLiteral("mouseTrailClearButton"));
    m_clear->setGeometry(352, 354, 75, 25);
    connect(m_clear, &QPushButton::clicked, this, &MouseTrailPanel::clearClicked);
}

QStringList MouseTrailPanel::texts() const
{
    return {title(), kMoved, kPlace, m_clear->text()};
}

void MouseTrailPanel::setTrail(const QList<QPoint>& trail)
{
    m_trail = trail;
    update();
}

void MouseTrailPanel::paintParts(QPainter& painter)
{
    const QRect a = area();
    const QRectF frame(a.left(), a.top(), 280, 280);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::white);
    painter.drawRect(frame);
    painter.setPen(QPen(Qt::lightGray, 1, Qt::DotLine));
    painter.drawLine(QPointF(frame.center().x(), frame.top()),
                     QPointF(frame.center().x(), frame.bottom()));
    painter.drawLine(QPointF(frame.left(), frame.center().y()),
                     QPointF(frame.right(), frame.center().y()));
    const QList<QPointF> points = fitted(m_trail, frame);
    if (!points.isEmpty()) {
        // Thousands of points at every poll: a one-pixel line, which is drawn without the stroker
        // a wider pen needs.
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(kHeldColour, 1));
        painter.drawPolyline(points.constData(), int(points.size()));
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::red);
        painter.drawEllipse(points.last(), 4, 4);
    }
    painter.setPen(Qt::black);
    const int right = int(frame.right()) + 16;
    const int width = a.right() - right;
    paintButtons(painter, QPoint(right, a.top()), 2, {52, 22});
    const FieldValue* dx = reading().field("dx");
    const FieldValue* dy = reading().field("dy");
    drawText(painter, QRect(right, a.top() + 44, width, 18), kMoved + u':');
    drawText(painter, QRect(right, a.top() + 62, width, 18),
             dx && dy ? QStringLiteral("%1, %2").arg(dx->value).arg(dy->value)
                      : QStringLiteral("–"));
    drawText(painter, QRect(right, a.top() + 92, width, 18), kPlace + u':');
    drawText(painter, QRect(right, a.top() + 110, width, 18),
             m_trail.isEmpty()
                 ? QStringLiteral("–")
                 : QStringLiteral("%1, %2").arg(m_trail.last().x()).arg(m_trail.last().y()));
}
