// SPDX-License-Identifier: MIT
#pragma once

#include "stick_stats.h"

#include <QList>
#include <QPoint>
#include <QPointF>

#include <array>

// The outline one stick has reached, as the stick plot draws it, kept from the stick statistics.
// Going through every position the stick was ever seen at costs far more than an answer's
// display, so the outline is taken again only when an answer can change it: when the stick's
// centre moved, or when it is further out in its direction than the outline there.
class StickOutline
{
public:
    explicit StickOutline(Stick stick) : m_stick(stick) {}

    // After the answer at (x, y) was added to `stats`, whose centre of this stick is `centre`.
    // True when the outline changed.
    bool update(const StickStats& stats, QPoint centre, QPoint position);
    void reset();

    // Each sector's reach drawn at its middle angle, in axis units, from the stick's centre as
    // far as the room on that side of it; empty before the first answer.
    const QList<QPointF>& points() const { return m_points; }

private:
    bool mayExtend(QPoint position) const;

    Stick m_stick;
    bool m_taken = false;
    QPoint m_centre;
    std::array<double, kGateSectorCount> m_reach{};
    QList<QPointF> m_points;
};
