// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QPointF>
#include <QWidget>

// A passive painted plot of one stick: the square of both axes from 0 to 255 (0 at the left
// and at the top, as the pad counts), the round gate a healthy stick reaches, the outline this
// stick has reached so far and its position now. The outline is a closed line through the given
// points, in axis units; a stick that cannot reach its gate in some direction shows there as a
// dent inside the gate's circle. A setter stores and schedules a repaint only when its value
// changes; greyed out (disabled), the plot shows the square and the gate alone.
class StickPlot : public QWidget
{
    Q_OBJECT
public:
    explicit StickPlot(QWidget* parent = nullptr);

    // x and y from 0 to 255.
    QPoint position() const { return m_position; }
    bool hasPosition() const { return m_hasPosition; }
    void setPosition(int x, int y);
    void clearPosition();

    const QList<QPointF>& outline() const { return m_outline; }
    void setOutline(const QList<QPointF>& outline);

    // Where an axis value pair is painted.
    QPointF pixelOf(QPointF axes) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QPoint m_position{128, 128};
    bool m_hasPosition = false;
    QList<QPointF> m_outline;
};
