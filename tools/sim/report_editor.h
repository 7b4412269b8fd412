#pragma once

#include <QByteArray>

// The 16 buttons in the order of their bits: the first group in byte 3, bit 0 to 7, then the
// second group in byte 4.
enum class Button {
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
inline constexpr int buttonCount = 16;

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
