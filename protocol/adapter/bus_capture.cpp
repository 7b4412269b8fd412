// SPDX-License-Identifier: MIT
#include "bus_capture.h"

#include "adapter_commands.h"

namespace
{
int u8At(const QByteArray& bytes, qsizetype at)
{
    return static_cast<std::uint8_t>(bytes.at(at));
}

int u16At(const QByteArray& bytes, qsizetype at)
{
    return u8At(bytes, at) | u8At(bytes, at + 1) << 8;
}

void appendU16(QByteArray& bytes, int value)
{
    bytes.append(static_cast<char>(value & 0xff));
    bytes.append(static_cast<char>((value >> 8) & 0xff));
}
} // namespace

std::optional<BusCapture> decodeCapture(const AdapterFrame& frame)
{
    const QByteArray& p = frame.payload;
    if (!adapterFrameHolds(frame, AdapterAnswer::Capture))
        return std::nullopt;
    const int count = u8At(p, CAPTURE_AT_COUNT);
    if (p.size() != CAPTURE_HEADER_SIZE + count * CAPTURE_BYTE_SIZE ||
        u8At(p, CAPTURE_AT_CLOCK) >= kBusClockCount)
        return std::nullopt;
    BusCapture capture;
    capture.clock = static_cast<BusClock>(u8At(p, CAPTURE_AT_CLOCK));
    capture.busResult = static_cast<std::uint8_t>(u8At(p, CAPTURE_AT_RESULT));
    capture.attLowUs = u16At(p, CAPTURE_AT_ATT_LOW);
    int previousStart = 0;
    for (int i = 0; i < count; ++i) {
        const qsizetype at = CAPTURE_HEADER_SIZE + qsizetype(i) * CAPTURE_BYTE_SIZE;
        CapturedByte byte;
        byte.command = static_cast<std::uint8_t>(u8At(p, at + CAPTURE_BYTE_AT_COMMAND));
        byte.data = static_cast<std::uint8_t>(u8At(p, at + CAPTURE_BYTE_AT_DATA));
        byte.startUs = u16At(p, at + CAPTURE_BYTE_AT_START);
        const int ack = u8At(p, at + CAPTURE_BYTE_AT_ACK);
        if (ack != CAPTURE_NO_ACK)
            byte.ackUs = ack;
        // One clock, one shift register: a byte cannot start before the one before it.
        if (byte.startUs < previousStart || byte.startUs > capture.attLowUs)
            return std::nullopt;
        previousStart = byte.startUs;
        capture.bytes.append(byte);
    }
    return capture;
}

QByteArray capturePayload(const BusCapture& capture)
{
    QByteArray p;
    p.append(static_cast<char>(capture.clock));
    p.append(static_cast<char>(capture.busResult));
    appendU16(p, capture.attLowUs);
    p.append(static_cast<char>(capture.bytes.size()));
    for (const CapturedByte& byte : capture.bytes) {
        p.append(static_cast<char>(byte.command));
        p.append(static_cast<char>(byte.data));
        appendU16(p, byte.startUs);
        p.append(static_cast<char>(byte.ackUs ? *byte.ackUs : CAPTURE_NO_ACK));
    }
    return p;
}
