// SPDX-License-Identifier: MIT
#pragma once

#include <QMap>
#include <QObject>
#include <QString>

// Counts the paint events that widgets receive between start() and stop(), by widget: what a
// poll really draws. It filters every event of the application while it exists.
class PaintCounter : public QObject
{
public:
    PaintCounter();
    ~PaintCounter() override;

    void start() { m_counting = true; }
    void stop() { m_counting = false; }

    int total() const { return m_total; }
    // "Shape16 2, TForm2 1" and so on, most painted first, each count divided by `per`.
    QString byWidget(int per = 1) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QMap<QString, int> m_counts;
    int m_total = 0;
    bool m_counting = false;
};
