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
    int noise = 0;   // the furthest a reading strayed while the stick was held still
    int lowest = 0;  // the lowest value reached
    int highest = 0; // the highest value reached
    friend bool operator==(const AxisSummary&, const AxisSummary&) = default;
};

// What the sticks did over a run of answers: where they rest, how much they shake while held
// still, how far they reach. Memory is fixed however long the run: a count per value, a bit per
// position, and the last few answers with counts of the stick's current hold.
//
// Each reading is judged among the answers just before and after it:
// - The stick is held still there when the levels (medians) of four runs of answers, two before
//   and two after, agree on both of its axes, wherever the stick stands.
// - The reading strays by how far it lies outside the range between its neighbours on either
//   side. A stick moved in steps, swept, or turned back lies within that range, so
//   deliberate movement adds nothing, while a reading that leaves and comes back is the
//   potentiometer's own.
// - It strays no further than it lies from where the stick stood over its hold, the answers from
//   one move of the stick's level to the next: neighbours that shake themselves could make a
//   reading seem further out than the tremor takes it.
// A move that the very next answer undoes is therefore taken as noise, as far as kRestBand.
class StickStats
{
public:
    // A reading further than this from where the stick is held is a push, not noise.
    static constexpr int kRestBand = 32;
    // The answers in each run whose level tells whether the stick is held still.
    static constexpr int kLevelAnswers = 4;
    // How far those runs' levels may lie apart on an axis for the stick to be held still, and
    // how far the level may move before a new hold begins: this many steps, and this share of
    // the median step from one answer to the next among them.
    static constexpr int kHoldDrift = 2;
    static constexpr double kDriftPerStep = 1.5;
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
    static constexpr int kJudgedWindow = 4 * kLevelAnswers + 1;
    using Counts = std::array<std::uint32_t, 256>;

    // What a stick's hold knows of each axis: how many readings had each value, and for each
    // value the furthest outside its neighbours a reading of it was while the stick was held.
    struct Hold {
        Counts counts{};
        std::array<std::uint8_t, 256> outside{};
    };

    int median(int axis) const;
    void judgeMiddleReading(Stick stick);
    static int noiseOf(const Hold& hold);

    qint64 counted = 0;
    // The last answers' values per axis, a ring whose oldest entry is at `recentNext` once full.
    std::array<std::array<std::uint8_t, kJudgedWindow>, kStickAxisCount> recent{};
    int recentNext = 0;
    int recentCount = 0;
    std::array<Hold, kStickAxisCount> holds{};
    // Of the holds that ended.
    std::array<int, kStickAxisCount> noise{};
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
