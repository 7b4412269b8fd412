// SPDX-License-Identifier: MIT
#include "paint_counter.h"

#include <QCoreApplication>
#include <QEvent>
#include <QStringList>
#include <QWidget>

#include <algorithm>
#include <utility>
#include <vector>

// Tallies paint events by widget by filtering the application object, which must therefore exist
// before construction and still exist at destruction. Events go on to their widgets whether or not
// counting is on. Tallies add up over successive counted stretches, since nothing clears them.
PaintCounter::PaintCounter()
{
    QCoreApplication::instance()->installEventFilter(this);
}

PaintCounter::~PaintCounter()
{
    QCoreApplication::instance()->removeEventFilter(this);
}

QString PaintCounter::byWidget(int per) const
{
    std::vector<std::pair<QString, int>> counts(m_counts.keyValueBegin(), m_counts.keyValueEnd());
    // The map yields names in ascending order and the sort is stable, so widgets with equal counts
    // stay in name order.
    std::stable_sort(counts.begin(), counts.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    QStringList parts;
    for (const auto& [name, count] : counts)
        parts.append(QStringLiteral("%1 %2").arg(name).arg(double(count) / per));
    return parts.join(QStringLiteral(", "));
}

bool PaintCounter::eventFilter(QObject* watched, QEvent* event)
{
    if (m_counting && event->type() == QEvent::Paint && watched->isWidgetType()) {
        // Unnamed widgets of one class share a single entry.
        const QString name = watched->objectName().isEmpty()
                                 ? QString::fromLatin1(watched->metaObject()->className())
                                 : watched->objectName();
        ++m_counts[name];
        ++m_total;
    }
    return QObject::eventFilter(watched, event);
}
