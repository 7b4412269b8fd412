// SPDX-License-Identifier: MIT
#include "stick_plot.h"

#include <QEvent>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>

namespace
{
constexpr int kDotRadius = 3;
}

StickPlot::StickPlot(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void StickPlot::setPosition(int x, int y)
{
    const QPoint position(std::clamp(x, 0, 255), std::clamp(y, 0, 255));
    if (m_hasPosition && position == m_position)
        return;
    m_position = position;
    m_hasPosition = true;
    update();
}

void StickPlot::clearPosition()
{
    if (!m_hasPosition)
        return;
    m_hasPosition = false;
    update();
}

void StickPlot::setOutline(const QList<QPointF>& outline)
{
    if (outline == m_outline)
        return;
    m_outline = outline;
    update();
}

QPointF StickPlot::pixelOf(QPointF axes) const
{
    // The centre of the first and of the last pixel inside the frame are 0 and 255.
    const double spanX = width() - 3;
    const double spanY = height() - 3;
    return QPointF(1.5 + axes.x() * spanX / 255.0, 1.5 + axes.y() * spanY / 255.0);
}

void StickPlot::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        update();
}

void StickPlot::paintEvent(QPaintEvent*)
{
    const bool on = isEnabled();
    const QColor faint(0xc0, 0xc0, 0xc0);
    QPainter p(this);
    p.fillRect(rect(), on ? QColor(Qt::white) : palette().window().color());
    p.setPen(on ? QColor(Qt::black) : faint);
    p.drawRect(rect().adjusted(0, 0, -1, -1));

    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = pixelOf({127.5, 127.5});
    p.setPen(QPen(faint, 1, Qt::DotLine));
    p.drawLine(QPointF(centre.x(), 1), QPointF(centre.x(), height() - 1));
    p.drawLine(QPointF(1, centre.y()), QPointF(width() - 1, centre.y()));
    const QPointF gateRadius = pixelOf({255, 255}) - centre;
    p.setPen(QPen(faint, 1));
    p.drawEllipse(centre, gateRadius.x(), gateRadius.y());
    if (!on)
        return;

    if (m_outline.size() >= 2) {
        QPolygonF line;
        for (const QPointF& point : m_outline)
            line << pixelOf(point);
        p.setPen(QPen(QColor(0x15, 0x65, 0xc0), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawPolygon(line);
    }
    if (m_hasPosition) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xe5, 0x39, 0x35));
        p.drawEllipse(pixelOf(m_position), kDotRadius, kDotRadius);
    }
}
