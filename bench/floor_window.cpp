// SPDX-License-Identifier: MIT
#include "floor_window.h"

#include <QPainter>
#include <QTimer>

// Shows one circle that turns red at each timer tick and back from the event loop, counting a
// flash and emitting flashed() after the way back. Nothing flashes until start() is called.
class FloorWindow::Circle : public QWidget
{
public:
    explicit Circle(QWidget* parent) : QWidget(parent) {}

    void repaintWith(bool red)
    {
        m_red = red;
        // repaint() paints before it returns; update() would wait for the event loop and could
        // merge red and neutral into one paint.
        repaint();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(Qt::black);
        painter.setBrush(m_red ? QColor(Qt::red) : palette().window().color());
        // One pixel less each way keeps the outline inside the widget: 24 x 25 gives an ellipse of
        // 23 x 24.
        painter.drawEllipse(rect().adjusted(0, 0, -1, -1));
    }

private:
    bool m_red = false;
};

FloorWindow::FloorWindow(int intervalMs) : m_circle(new Circle(this)), m_timer(new QTimer(this))
{
    // The monitor window's size, and its activity indicator's place and size.
    setFixedSize(651, 695);
    m_circle->setGeometry(64, 56, 24, 25);
    m_timer->setTimerType(Qt::PreciseTimer);
    m_timer->setInterval(intervalMs);
    connect(m_timer, &QTimer::timeout, this, &FloorWindow::flash);
}

void FloorWindow::start() const
{
    m_timer->start();
}

void FloorWindow::flash()
{
    m_circle->repaintWith(true);
    QTimer::singleShot(0, this, [this] {
        m_circle->repaintWith(false);
        ++m_flashes;
        emit flashed();
    });
}
