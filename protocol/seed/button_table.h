// SPDX-License-Identifier: MIT
#pragma once

#include "controller_state.h"

#include <array>
#include <cstdint>

// The controller's 16 buttons. Every place that needs to know which bit of the answer is which
// button, or which indicator shows it, reads the table below.
enum class PadButton {
    Select,
    L3,
    R3,
    Start,
    Up,
    Right,
    Down,
    Left,
    L2,
    R2,
    L1,
    R1,
    Triangle,
    Circle,
    Cross,
    Square,
};
inline constexpr int kPadButtonCount = 16;

struct ButtonRow {
    PadButton button;
    const char* name;        // short, as a terminal or a key help shows it
    const char* description; // as a user looks for it on the pad
    int answerByte;          // numbered from 1, as the answer's bytes are: 3 or 4
    int bit;                 // 0 has the value 1
    std::uint8_t ControllerState::*flag;
    const char* shape; // object name of the monitor window's indicator
};

// In the order in which the display paints the indicators.
inline constexpr std::array<ButtonRow, kPadButtonCount> kButtonTable{{
    {PadButton::Select, "Select", "Select", 3, 0, &ControllerState::slct, "Shape9"},
    {PadButton::R3, "R3", "R3, right stick pressed", 3, 2, &ControllerState::joyr, "Shape17"},
    {PadButton::L3, "L3", "L3, left stick pressed", 3, 1, &ControllerState::joyl, "Shape18"},
    {PadButton::Start, "Start", "Start", 3, 3, &ControllerState::start, "Shape10"},
    {PadButton::Up, "Up", "D-pad up", 3, 4, &ControllerState::up, "Shape3"},
    {PadButton::Right, "Right", "D-pad right", 3, 5, &ControllerState::right, "Shape2"},
    {PadButton::Down, "Down", "D-pad down", 3, 6, &ControllerState::down, "Shape4"},
    {PadButton::Left, "Left", "D-pad left", 3, 7, &ControllerState::left, "Shape1"},
    {PadButton::Square, "Square", "Square", 4, 7, &ControllerState::sq, "Shape5"},
    {PadButton::Cross, "Cross", "Cross", 4, 6, &ControllerState::x, "Shape8"},
    {PadButton::Circle, "Circle", "Circle", 4, 5, &ControllerState::round, "Shape6"},
    {PadButton::Triangle, "Triangle", "Triangle", 4, 4, &ControllerState::triangle, "Shape7"},
    {PadButton::R1, "R1", "R1", 4, 3, &ControllerState::r1, "Shape14"},
    {PadButton::L1, "L1", "L1", 4, 2, &ControllerState::l1, "Shape12"},
    {PadButton::R2, "R2", "R2", 4, 1, &ControllerState::r2, "Shape15"},
    {PadButton::L2, "L2", "L2", 4, 0, &ControllerState::l2, "Shape13"},
}};

const ButtonRow& buttonRow(PadButton button);
