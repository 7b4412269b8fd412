// SPDX-License-Identifier: MIT
#pragma once

#include "button_table.h"

#include <QByteArray>

using Button = PadButton;
inline constexpr int buttonCount = padButtonCount;

// Axes in the order of report bytes 5 to 8.
enum class Axis { RightX, RightY, LeftX, LeftY };

struct ButtonBit {
    int byteIndex; // 0-based index into the report
    quint8 mask;
};

ButtonBit buttonBit(Button button);
const char* buttonName(Button button);

// Buttons are active low: a pressed button is a 0 bit.
bool isPressed(const QByteArray& report, Button button);
void toggleButton(QByteArray& report, Button button);
void releaseAllButtons(QByteArray& report);
// Moves an axis by delta, clamped to 0..255.
void moveAxis(QByteArray& report, Axis axis, int delta);
void centreSticks(QByteArray& report);
