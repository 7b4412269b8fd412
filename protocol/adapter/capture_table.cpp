// SPDX-License-Identifier: MIT
#include "capture_table.h"

#include "adapter_answers.h"

namespace
{
// Where the pad's ID and the 0x5A after it come in every exchange.
constexpr int kAtId = 1;
constexpr int kAtReady = 2;

QByteArray hex(std::uint8_t byte)
{
    return QByteArray::number(byte, 16).rightJustified(2, '0').toUpper();
}

QByteArray resultText(std::uint8_t result)
{
    QByteArrayList parts;
    if (result & kBusNoPad)
        parts << "no pad (ID read 0xFF)";
    if (result & kBusBad5A)
        parts << "wrong 0x5A";
    if (result & kBusNoAck)
        parts << "no ACK";
    return parts.isEmpty() ? QByteArray("ok") : parts.join(", ");
}

// What the row's byte means to someone reading the bus.
QByteArray byteNote(const BusCapture& capture, int index)
{
    const CapturedByte& byte = capture.bytes.at(index);
    const bool last = index + 1 == capture.bytes.size();
    QByteArrayList notes;
    if (index == kAtId)
        notes << (byte.data == 0xff ? "ID: none (pull-up)" : "ID");
    if (index == kAtReady && byte.data != 0x5a)
        notes << "should be 5A";
    if (!byte.ackUs && !last)
        notes << "no ACK";
    return notes.join("; ");
}

QByteArray ackText(const CapturedByte& byte, bool last)
{
    if (!byte.ackUs)
        return last ? "-" : "none";
    if (*byte.ackUs == 0)
        return "in byte";
    return QByteArray::number(*byte.ackUs);
}
} // namespace

QByteArray captureTable(const QList<BusCapture>& exchanges)
{
    QByteArray out = "psxpad bus capture: " + QByteArray::number(exchanges.size()) +
                     " exchanges as the adapter recorded them. ACK us: from the byte's end to "
                     "the pulse (in byte: it came while the byte shifted; none: it never came; "
                     "-: the last byte, which no pad acknowledges).\n";
    for (int e = 0; e < exchanges.size(); ++e) {
        const BusCapture& capture = exchanges.at(e);
        out += "\nexchange " + QByteArray::number(e + 1) + ": " + busClockName(capture.clock) +
               ", ATT low " + QByteArray::number(capture.attLowUs) + " us, " +
               QByteArray::number(capture.bytes.size()) + " bytes, " +
               resultText(capture.busResult) + '\n';
        out += "  byte  CMD  DATA  start us  ACK us  note\n";
        for (int i = 0; i < capture.bytes.size(); ++i) {
            const CapturedByte& byte = capture.bytes.at(i);
            const bool last = i + 1 == capture.bytes.size();
            QByteArray row = "  " + QByteArray::number(i).rightJustified(4) + "  " +
                             hex(byte.command) + "   " + hex(byte.data) + "    " +
                             QByteArray::number(byte.startUs).rightJustified(8) + "  " +
                             ackText(byte, last).rightJustified(6);
            const QByteArray note = byteNote(capture, i);
            if (!note.isEmpty())
                row += "  " + note;
            out += row + '\n';
        }
    }
    return out;
}
