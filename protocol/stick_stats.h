// SPDX-License-Identifier: MIT
#pragma once

#include "controller_state.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <optional>

enum class StickAxis { RX, RY, LX, LY };
enum class Stick { Right, Left };
inline constexpr int kStickAxisCount = 4;
inline constexpr int kGateSectorCount = 36; // 10 degrees each

struct AxisSummary {
    int centre = 0;  // median of the answers
    int noise = 0;   // peak to peak while the stick was at rest
    int lowest = 0;  // the lowest value reached
    int highest = 0; // the highest value reached
    friend bool operator==(const AxisSummary&, const AxisSummary&) = default;
};

// What the sticks did over a run of answers: where they rest, how much they shake there, how far
// they reach. Memory is fixed however long the run: a count per value and a bit per position.
class StickStats
{
public:
    // A stick counts as at rest within this many steps of its centre on both of its axes.
    static constexpr int kRestBand = 16;
    // A sector of the gate is reached from this share of the way from the centre to the edge.
    static constexpr double kGateReach = 0.9;

    // Answers whose kind carries the sticks count (an analog pad, the analog joystick); others
    // carry no stick values.
    void add(const ControllerState& answer);
    void reset();

    qint64 answers() const { return counted; }
    AxisSummary axis(StickAxis axis) const;

    // The furthest the stick reached in each 10-degree sector, as a share of the way from its
    // centre to the edge (1.0 is full deflection; a stick pushed into a square corner reaches
    // more). Sector 0 starts at the right and they go anticlockwise as the pad is held: up is
    // the pad's lower Y.
    std::array<double, kGateSectorCount> outline(Stick stick) const;
    // The share of the sectors reached, 0.0 to 1.0.
    double gateReached(Stick stick) const;

private:
    int median(int axis) const;

    qint64 counted = 0;
    std::array<std::array<std::uint32_t, 256>, kStickAxisCount> histogram{};
    // Every position each stick was seen at: x * 256 + y.
    std::array<std::bitset<256 * 256>, 2> positions;
};

const char* stickAxisName(StickAxis axis);

// Where a stick's position lies on its gate, as the statistics measure it: its share of the way
// from the centre to the edge (on the side it lies on, up being the lower Y) and its 10-degree
// sector, 0 starting at the right and going anticlockwise. Nothing at the centre itself.
struct GatePoint {
    double reach = 0.0;
    int sector = 0;
};
std::optional<GatePoint> gatePoint(int x, int y, int centreX, int centreY);
