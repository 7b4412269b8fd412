// SPDX-License-Identifier: MIT
#include "stick_stats.h"

#include "median.h"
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

// A stick's level is a reading it gave: the lower median of a run of values.
template <std::size_t N> int levelOf(std::array<int, N> values)
{
    return lowerMedianOf(values.begin(), values.end());
}

// The same of the values counted; 0 when none is.
int levelOf(const std::array<std::uint32_t, 256>& counts)
{
    std::uint64_t total = 0;
    for (auto n : counts)
        total += n;
    if (total == 0)
        return 0;
    const std::uint64_t rank = middleRanks(total).lower;
    std::uint64_t seen = 0;
    for (int v = 0; v < 256; ++v) {
        seen += counts[std::size_t(v)];
        if (seen > rank)
            return v;
    }
    return 0;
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

    for (int a = 0; a < kStickAxisCount; ++a)
        recent[std::size_t(a)][std::size_t(recentNext)] = values[std::size_t(a)];
    recentNext = (recentNext + 1) % kJudgedWindow;
    if (recentCount < kJudgedWindow)
        ++recentCount;
    if (recentCount == kJudgedWindow) {
        judgeMiddleReading(Stick::Right);
        judgeMiddleReading(Stick::Left);
    }
}

void StickStats::judgeMiddleReading(Stick stick)
{
    constexpr int kMiddle = 2 * kLevelAnswers;
    struct Judged {
        int reading = 0;
        int outside = 0; // of the range between the neighbours
    };
    std::array<Judged, 2> judged;
    bool held = true;
    bool levelMoved = false;
    for (int i = 0; i < 2; ++i) {
        const int a = xAxis(stick) + i;
        const auto& ring = recent[std::size_t(a)];
        // Oldest first.
        const auto at = [&](int k) {
            return int(ring[std::size_t((recentNext + k) % kJudgedWindow)]);
        };
        std::array<int, kJudgedWindow> all{};
        for (int k = 0; k < kJudgedWindow; ++k)
            all[std::size_t(k)] = at(k);
        std::array<int, 4> runLevels{};
        for (int run = 0; run < 4; ++run) {
            std::array<int, kLevelAnswers> values{};
            const int first = run * kLevelAnswers + (run >= 2 ? 1 : 0);
            for (int k = 0; k < kLevelAnswers; ++k)
                values[std::size_t(k)] = at(first + k);
            runLevels[std::size_t(run)] = levelOf(values);
        }
        // A tremor moves the runs' levels by as much as it moves one answer from the next; a
        // stick being moved moves them by several such steps.
        std::array<int, kJudgedWindow - 1> steps{};
        for (int k = 1; k < kJudgedWindow; ++k)
            steps[std::size_t(k - 1)] = std::abs(at(k) - at(k - 1));
        const double drift = kHoldDrift + kDriftPerStep * levelOf(steps);
        const auto [low, high] = std::minmax_element(runLevels.begin(), runLevels.end());
        held = held && *high - *low <= drift;

        const Counts& counts = holds[std::size_t(a)].counts;
        const bool begun = std::any_of(counts.begin(), counts.end(), [](auto n) { return n > 0; });
        levelMoved = levelMoved || (begun && std::abs(levelOf(all) - levelOf(counts)) > drift);

        const int reading = at(kMiddle);
        const int before = at(kMiddle - 1);
        const int after = at(kMiddle + 1);
        const int outside =
            std::max({0, std::min(before, after) - reading, reading - std::max(before, after)});
        judged[std::size_t(i)] = {reading, outside};
    }
    for (int i = 0; i < 2; ++i) {
        const int a = xAxis(stick) + i;
        Hold& hold = holds[std::size_t(a)];
        if (levelMoved) {
            noise[std::size_t(a)] = std::max(noise[std::size_t(a)], noiseOf(hold));
            hold = Hold{};
        }
        const Judged& j = judged[std::size_t(i)];
        ++hold.counts[std::size_t(j.reading)];
        if (held)
            hold.outside[std::size_t(j.reading)] = std::max(hold.outside[std::size_t(j.reading)],
                                                            static_cast<std::uint8_t>(j.outside));
    }
}

int StickStats::noiseOf(const Hold& hold)
{
    // Where the stick stood: the middle of the values the stick mostly gave, those given at least
    // a quarter as often as the commonest. A flat tremor's values are all of them, and their
    // middle is exact where their median is not; a worn track's rare jumps are none.
    const auto commonest = *std::max_element(hold.counts.begin(), hold.counts.end());
    int low = 255;
    int high = 0;
    for (int v = 0; v < 256; ++v) {
        if (hold.counts[std::size_t(v)] > 0 && hold.counts[std::size_t(v)] * 4 >= commonest) {
            low = std::min(low, v);
            high = std::max(high, v);
        }
    }
    const double level = (low + high) / 2.0;
    int furthest = 0;
    for (int v = 0; v < 256; ++v) {
        const double strays = std::min(double(hold.outside[std::size_t(v)]), std::abs(v - level));
        // In whole steps: a stick standing between two values is half a step from either.
        if (strays <= kRestBand)
            furthest = std::max(furthest, int(std::floor(strays)));
    }
    return furthest;
}

void StickStats::reset()
{
    *this = StickStats{};
}

int StickStats::median(int axis) const
{
    return levelOf(histogram[static_cast<std::size_t>(axis)]);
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
    s.noise =
        std::max(noise[static_cast<std::size_t>(a)], noiseOf(holds[static_cast<std::size_t>(a)]));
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
