// SPDX-License-Identifier: MIT
// The floor: the least a poll at rest must draw.
#include "flashing_indicator.h"
#include "window_facts.h"

#include <QApplication>
#include <QPainter>
#include <QTimer>

// The activity indicator alone: a circle that paints red or the window's colour.
class IndicatorCircle : public QWidget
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

IndicatorWindow::IndicatorWindow() : m_circle(new IndicatorCircle(this))
{
    // The monitor window's size, and its activity indicator's place and size.
    setObjectName(QStringLiteral("FloorWindow"));
    setFixedSize(window_facts::kForm2TForm2.width, window_facts::kForm2TForm2.height);
    m_circle->setObjectName(QStringLiteral("FloorCircle"));
    constexpr window_facts::Box kIndicator = window_facts::kForm2Shape16;
    m_circle->setGeometry(kIndicator.left, kIndicator.top, kIndicator.width, kIndicator.height);
}

void IndicatorWindow::flash(bool red)
{
    m_circle->repaintWith(red);
}

std::unique_ptr<QWidget> makeFlashingIndicator(int intervalMs)
{
    auto window = std::make_unique<IndicatorWindow>();
    IndicatorWindow* w = window.get();
    // Red before the tick returns, as the tool paints it with the poll; back from the event
    // loop, as the answer brings it later.
    auto* timer = new QTimer(w);
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, w, [w] {
        w->flash(true);
        QTimer::singleShot(0, w, [w] { w->flash(false); });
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
