// SPDX-License-Identifier: MIT
// floor: the least a poll at rest must draw, as a program of its own.
#include "flashing_indicator.h"
#include "scenarios.h"
#include "window_facts.h"

#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <QWidget>

namespace
{
// The activity indicator alone: a circle that paints red or the window's colour.
class Circle : public QWidget
{
public:
    using QWidget::QWidget;

    void repaintWith(bool red)
    {
        m_red = red;
        repaint();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(Qt::black);
        painter.setBrush(m_red ? QColor(Qt::red) : palette().window().color());
        painter.drawEllipse(rect().adjusted(0, 0, -1, -1));
    }

private:
    bool m_red = false;
};
} // namespace

std::unique_ptr<QWidget> makeFlashingIndicator(int intervalMs)
{
    // The monitor window's size, and its activity indicator's place and size.
    auto window = std::make_unique<QWidget>();
    window->setObjectName(QStringLiteral("FloorWindow"));
    window->setFixedSize(window_facts::kForm2TForm2.width, window_facts::kForm2TForm2.height);
    auto* circle = new Circle(window.get());
    circle->setObjectName(QStringLiteral("FloorCircle"));
    constexpr window_facts::Box kIndicator = window_facts::kForm2Shape16;
    circle->setGeometry(kIndicator.left, kIndicator.top, kIndicator.width, kIndicator.height);
    // Red before the tick returns, as the tool paints it with the poll; back from the event
    // loop, as the answer brings it later.
    auto* timer = new QTimer(window.get());
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, circle, [circle] {
        circle->repaintWith(true);
        QTimer::singleShot(0, circle, [circle] { circle->repaintWith(false); });
    });
    timer->start(intervalMs);
    return window;
}

int runFloorWindow(int argc, char** argv, int intervalMs)
{
    QApplication app(argc, argv);
    const std::unique_ptr<QWidget> window = makeFlashingIndicator(intervalMs);
    window->show();
    return app.exec();
}
