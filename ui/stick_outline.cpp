// SPDX-License-Identifier: MIT
#include "stick_outline.h"

#include <algorithm>
#include <cmath>
#include <numbers>

bool StickOutline::mayExtend(QPoint position) const
{
    // The statistics' own measure: a position they would take into a sector's reach is one
    // that is further out than that reach here.
    const std::optional<GatePoint> point =
        gatePoint(position.x(), position.y(), m_centre.x(), m_centre.y());
    return point && point->reach > m_reach[std::size_t(point->sector)];
}

bool StickOutline::update(const StickStats& stats, QPoint centre, QPoint position)
{
    if (m_taken && centre == m_centre && !mayExtend(position))
        return false;
    const std::array<double, kGateSectorCount> reach = stats.outline(m_stick);
    if (m_taken && centre == m_centre && reach == m_reach)
        return false;
    m_taken = true;
    m_centre = centre;
    m_reach = reach;
    m_points.clear();
    for (int sector = 0; sector < kGateSectorCount; ++sector) {
        const double angle = (sector * 10 + 5) * std::numbers::pi / 180;
        const double r = reach[std::size_t(sector)];
        const double dx = r * std::cos(angle);
        const double dy = r * std::sin(angle); // up is the lower Y
        const double roomX = dx >= 0 ? 255 - centre.x() : centre.x();
        const double roomY = dy >= 0 ? centre.y() : 255 - centre.y();
        m_points.append({centre.x() + dx * roomX, centre.y() - dy * roomY});
    }
    return true;
}

void StickOutline::reset()
{
    m_taken = false;
    m_reach = {};
    m_points.clear();
}
