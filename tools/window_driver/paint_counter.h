// SPDX-License-Identifier: MIT
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QList>
#include <QMap>
#include <QStringList>
#include <QWidget>

#include <algorithm>
#include <utility>
#include <vector>

// Counts the paint events widgets receive, by object name (class name for a widget without
// one): what a change, or a poll, really draws. It watches the given widgets, or every widget of
// the application when given none, for as long as it exists.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(const QList<QWidget*>& widgets = {})
    {
        if (widgets.isEmpty())
            QCoreApplication::instance()->installEventFilter(this);
        for (QWidget* w : widgets)
            w->installEventFilter(this);
    }

    int total() const { return m_total; }

    // The names painted since the last look, sorted, and forget them.
    QStringList take()
    {
        QStringList names = m_counts.keys();
        m_counts.clear();
        m_total = 0;
        return names;
    }

    // "TForm2 2, Shape16 2" and so on, most painted first, each count divided by `per`.
    QString byWidget(int per = 1) const
    {
        std::vector<std::pair<QString, int>> counts(m_counts.keyValueBegin(),
                                                    m_counts.keyValueEnd());
        std::stable_sort(counts.begin(), counts.end(),
                         [](const auto& a, const auto& b) { return a.second > b.second; });
        QStringList parts;
        for (const auto& [name, count] : counts)
            parts.append(QStringLiteral("%1 %2").arg(name).arg(double(count) / per));
        return parts.join(QStringLiteral(", "));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            const QString name = watched->objectName().isEmpty()
                                     ? QString::fromLatin1(watched->metaObject()->className())
                                     : watched->objectName();
            ++m_counts[name];
            ++m_total;
        }
        return false;
    }

private:
    QMap<QString, int> m_counts;
    int m_total = 0;
};
