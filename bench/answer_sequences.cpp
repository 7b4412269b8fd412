// SPDX-License-Identifier: MIT
#include "answer_sequences.h"

QByteArray restReport()
{
    return QByteArray::fromHex("735affff80808080");
}

QByteArray variedReport(int k)
{
    // Odd multipliers walk through all 256 values; alternating the complement flips every bit
    // from one report to the next.
    const auto step = quint8(k * 37);
    const quint8 buttons3 = (k % 2) ? quint8(~step) : step;
    const quint8 buttons4 = quint8(~buttons3 ^ quint8(k * 11));
    const char bytes[8] = {char(0x73),          char(0x5a),           char(buttons3),
                           char(buttons4),      char(quint8(k * 3)),  char(quint8(k * 5)),
                           char(quint8(k * 7)), char(quint8(255 - k))};
    return QByteArray(bytes, 8);
}

QByteArray flippingReport(int k)
{
    // Buttons are active low: 0x00 is every button pressed.
    const auto buttons = char((k % 2) ? 0x00 : 0xff);
    const auto axis = quint8(k * 37);
    const char bytes[8] = {char(0x73),
                           char(0x5a),
                           buttons,
                           buttons,
                           char(axis),
                           char(quint8(axis + 64)),
                           char(quint8(axis + 128)),
                           char(quint8(axis + 192))};
    return QByteArray(bytes, 8);
}
