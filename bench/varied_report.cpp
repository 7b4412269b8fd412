#include "varied_report.h"

QByteArray variedReport(int k)
{
    // Odd multipliers walk through all 256 values; alternating the complement flips every bit
    // from one report to the next.
    const auto step = quint8(k * 37);
    const quint8 buttons3 = (k % 2) ? quint8(~step) : step;
    const quint8 buttons4 = quint8(~buttons3 ^ quint8(k * 11));
    const char bytes[8] = {
        char(0x73),          char(0x5a),          char(buttons3),      char(buttons4),
        char(quint8(k * 3)), char(quint8(k * 5)), char(quint8(k * 7)), char(quint8(255 - k)),
    };
    return QByteArray(bytes, 8);
}

QByteArray restReport()
{
    return QByteArray::fromHex("735affff80808080");
}
