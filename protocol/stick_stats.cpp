// SPDX-License-Identifier: MIT
#include "stick_stats.h"

#include "pad_kinds.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
// The axes of each stick, X first, as indices of the histograms.
constexpr int xAxis(Stick stick)
{
    return stick == Stick::Right ? 0 : 2;
}

int stickIndex(Stick stick)
{
    return stick == Stick::Right ? 0 : 1;
}

// How far the edge is from the centre on the side the value lies on.
double reachOf(int value, int centre)
{
    const int room = value >= centre ? 255 - centre : centre;
    return room > 0 ? double(value - centre) / room : 0.0;
}
} // namespace

void StickStats::add(const ControllerState& answer)
{
    if (!answerCarriesSticks(answer.psxid))
        return;
    const std::array<std::uint8_t, kStickAxisCount> values{answer.rjoyLR, answer.rjoyUD,
                                                           answer.ljoyLR, answer.ljoyUD};
    for (int a = 0; a < kStickAxisCount; ++a)
        ++histogram[static_cast<std::size_t>(a)][values[static_cast<std::size_t>(a)]];
    positions[0].set(std::size_t(values[0]) * 256 + values[1]);
    positions[1].set(std::size_t(values[2]) * 256 + values[3]);
    ++counted;
}

void StickStats::reset()
{
    *this = StickStats{};
}

int StickStats::median(int axis) const
{
    const auto& h = histogram[static_cast<std::size_t>(axis)];
    const qint64 half = (counted + 1) / 2;
    qint64 seen = 0;
    for (int v = 0; v < 256; ++v) {
        seen += h[static_cast<std::size_t>(v)];
        if (seen >= half)
            return v;
    }
    return 0;
}

AxisSummary StickStats::axis(StickAxis which) const
{
    AxisSummary s;
    if (counted == 0)
        return s;
    const int a = static_cast<int>(which);
    const auto& h = histogram[static_cast<std::size_t>(a)];
    s.centre = median(a);
    s.lowest = int(std::find_if(h.begin(), h.end(), [](auto n) { return n > 0; }) - h.begin());
    s.highest =
        255 - int(std::find_if(h.rbegin(), h.rend(), [](auto n) { return n > 0; }) - h.rbegin());

    const bool isX = a % 2 == 0;
    const int x0 = a - (isX ? 0 : 1);
    const int cx = median(x0);
    const int cy = median(x0 + 1);
    const auto& seen = positions[static_cast<std::size_t>(x0 / 2)];
    int low = 256;
    int high = -1;
    for (int x = std::max(0, cx - kRestBand); x <= std::min(255, cx + kRestBand); ++x) {
        for (int y = std::max(0, cy - kRestBand); y <= std::min(255, cy + kRestBand); ++y) {
            if (!seen.test(std::size_t(x) * 256 + std::size_t(y)))
                continue;
            const int v = isX ? x : y;
            low = std::min(low, v);
            high = std::max(high, v);
        }
    }
    s.noise = high >= low ? high - low : 0;
    return s;
}

std::array<double, kGateSectorCount> StickStats::outline(Stick stick) const
{
    std::array<double, kGateSectorCount> reach{};
    if (counted == 0)
        return reach;
    const int cx = median(xAxis(stick));
    const int cy = median(xAxis(stick) + 1);
    const auto& seen = positions[static_cast<std::size_t>(stickIndex(stick))];
    for (int x = 0; x < 256; ++x) {
        for (int y = 0; y < 256; ++y) {
            if (!seen.test(std::size_t(x) * 256 + std::size_t(y)))
                continue;
            const std::optional<GatePoint> point = gatePoint(x, y, cx, cy);
            if (!point)
                continue;
            auto& furthest = reach[static_cast<std::size_t>(point->sector)];
            furthest = std::max(furthest, point->reach);
        }
    }
    return reach;
}

double StickStats::gateReached(Stick stick) const
{
    const auto reach = outline(stick);
    const auto n =
        std::count_if(reach.begin(), reach.end(), [](double r) { return r >= kGateReach; });
    return double(n) / kGateSectorCount;
}

std::optional<GatePoint> gatePoint(int x, int y, int centreX, int centreY)
{
    const double dx = reachOf(x, centreX);
    const double dy = -reachOf(y, centreY);
    const double r = std::hypot(dx, dy);
    if (r == 0.0)
        return std::nullopt;
    double degrees = std::atan2(dy, dx) * 180.0 / std::numbers::pi;
    if (degrees < 0)
        degrees += 360.0;
    return GatePoint{r, std::min(kGateSectorCount - 1, int(degrees / 10.0))};
}

const char* stickAxisName(StickAxis axis)
{
    switch (axis) {
    case StickAxis::RX:
        return "RX";
    case StickAxis::RY:
        return "RY";
    case StickAxis::LX:
        return "LX";
    case StickAxis::LY:
        return "LY";
    }
    return "?";
}
