// SPDX-License-Identifier: MIT
#pragma once

#include "adapter_frame_reader.h"
#include "adapter_protocol.h"
#include "answer_text.h"

#include <QByteArray>

// Frames as psxpad's adapter sends them, for scripted devices and the protocol's tests.
inline QByteArray frameBytes(AdapterCommand command, const QByteArray& payload)
{
    return adapterFrameBytes({static_cast<std::uint8_t>(command), payload});
}

inline QByteArray signaturePayload(int version = 1, int capabilities = 0x3f, int clocks = 0x0e,
                                   int clock = 1)
{
    QByteArray p("PSXPAD");
    p.append(static_cast<char>(version));
    p.append(static_cast<char>(capabilities));
    p.append(static_cast<char>(clocks));
    p.append(static_cast<char>(clock));
    return p;
}

inline QByteArray helloFrame(int version = 1)
{
    return frameBytes(AdapterCommand::Hello, signaturePayload(version));
}

// A DualShock 2 in pressure mode, at rest but for the pressures given, Right first.
inline QByteArray pressurePadBytes(const QByteArray& pressures)
{
    QByteArray p = byteList({0x79, 0x5a, 0xff, 0xff, 0x80, 0x80, 0x80, 0x80});
    p.append(pressures.left(12));
    p.append(QByteArray(12 - qMin<qsizetype>(12, pressures.size()), '\0'));
    return p;
}

inline QByteArray fullPollFrame(int busResult, const QByteArray& padBytes)
{
    return frameBytes(AdapterCommand::FullPoll,
                      QByteArray(1, static_cast<char>(busResult)) + padBytes);
}

inline QByteArray littleEndian32(std::uint32_t v)
{
    return byteList({int(v & 0xff), int((v >> 8) & 0xff), int((v >> 16) & 0xff), int(v >> 24)});
}

inline QByteArray countersPayload(const BusCounters& c)
{
    return littleEndian32(c.exchanges) + littleEndian32(c.noAck) + littleEndian32(c.allFF) +
           littleEndian32(c.bad5A) + littleEndian32(c.padGone) + littleEndian32(c.padBack);
}
