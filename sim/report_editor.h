// SPDX-License-Identifier: MIT
#pragma once

#include "button_table.h"

#include <QByteArray>

// Axes in the order of report bytes 5 to 8.
enum class Axis { RightX, RightY, LeftX, LeftY };

struct ButtonBit {
    int byteIndex; // 0-based index into the report
    quint8 mask;
};

ButtonBit buttonBit(PadButton button);
const char* buttonName(PadButton button);

// Buttons are active low: a pressed button is a 0 bit.
bool isPressed(const QByteArray& report, PadButton button);
void toggleButton(QByteArray& report, PadButton button);
void releaseAllButtons(QByteArray& report);
// Moves an axis by delta, clamped to 0..255.
void moveAxis(QByteArray& report, Axis axis, int delta);
void centreSticks(QByteArray& report);
