// SPDX-License-Identifier: MIT
#include "report_editor.h"

#include <algorithm>

// Reads and edits single bytes of a report in place. The functions that take a report check its
// size before they touch a byte, so one that is too short is not overrun.
ButtonBit buttonBit(Button button)
{
    const ButtonRow& row = buttonRow(button);
    // The table counts bytes from 1: answerByte 3 with bit 4 gives index 2 and mask 0x10.
    return {row.answerByte - 1, quint8(1u << row.bit)};
}

const char* buttonName(Button button)
{
    return buttonRow(button).name;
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
    // char may be signed, so the byte goes through quint8 first: 250 moved by 10 then stops at 255
    // instead of wrapping.
    if (report.size() > index)
        report[index] = char(std::clamp(int(quint8(report[index])) + delta, 0, 255));
}

void centreSticks(QByteArray& report)
{
    for (int index = 4; index < 8 && index < report.size(); ++index)
        report[index] = char(0x80);
}
