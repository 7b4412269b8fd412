// SPDX-License-Identifier: MIT
#pragma once

#include "monotonic_clock.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <cstdio>

// On the first paint of the window it watches, prints the microseconds since launchedUs
// (CLOCK_MONOTONIC, taken by whoever started this program) and ends the event loop.
class FirstPaintProbe : public QObject
{
public:
    explicit FirstPaintProbe(qint64 launchedUs) : m_launchedUs(launchedUs) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && m_launchedUs > 0) {
            std::printf("%lld\n", static_cast<long long>(monotonicUs() - m_launchedUs));
            std::fflush(stdout);
            m_launchedUs = 0;
            QCoreApplication::exit(0);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    qint64 m_launchedUs;
};
