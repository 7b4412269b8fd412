#include "report_editor.h"

#include <algorithm>

ButtonBit buttonBit(Button button)
{
    const int index = int(button);
    return {2 + index / 8, quint8(1u << (index % 8))};
}

const char* buttonName(Button button)
{
    static const char* const names[buttonCount] = {
        "Select", "L3", "R3", "Start", "Up",       "Right",  "Down",  "Left",
        "L2",     "R2", "L1", "R1",    "Triangle", "Circle", "Cross", "Square",
    };
    return names[int(button)];
}

bool isPressed(const QByteArray& report, Button button)
{
    const ButtonBit bit = buttonBit(button);
    return report.size() > bit.byteIndex && (quint8(report[bit.byteIndex]) & bit.mask) == 0;
}

void toggleButton(QByteArray& report, Button button)
{
    const ButtonBit bit = buttonBit(button);
    if (report.size() > bit.byteIndex)
        report[bit.byteIndex] = char(quint8(report[bit.byteIndex]) ^ bit.mask);
}

void releaseAllButtons(QByteArray& report)
{
    if (report.size() >= 4) {
        report[2] = char(0xff);
        report[3] = char(0xff);
    }
}

void moveAxis(QByteArray& report, Axis axis, int delta)
{
    const int index = 4 + int(axis);
    if (report.size() > index)
        report[index] = char(std::clamp(int(quint8(report[index])) + delta, 0, 255));
}

void centreSticks(QByteArray& report)
{
    for (int index = 4; index < 8 && index < report.size(); ++index)
        report[index] = char(0x80);
}
