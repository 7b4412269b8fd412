// SPDX-License-Identifier: MIT
#pragma once

#include "monotonic_clock.h"
#include "shape.h"

#include <QEvent>
#include <QObject>

#include <functional>

// The tick's handler writes the poll and then paints the indicator red: the start of that paint
// is the moment the write returned, as near as can be seen from outside the handler.
class WriteClock : public QObject
{
public:
    explicit WriteClock(Shape* indicator) : m_indicator(indicator)
    {
        indicator->installEventFilter(this);
    }
    std::function<void(qint64 writtenUs)> onWritten;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && m_indicator->brushColor() == clRed && onWritten)
            onWritten(monotonicUs());
        return false;
    }

private:
    Shape* m_indicator;
};
