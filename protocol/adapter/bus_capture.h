// SPDX-License-Identifier: MIT
#pragma once

#include "adapter_protocol.h"

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <optional>

// One exchange on the pad's bus as psxpad's adapter recorded it (the capture command, version
// 3): the bytes it sent and read, when each started, and when the pad's ACK came after it. The
// adapter shifts the bits with its SPI and samples no line at bit level, so the lines are
// redrawn from these figures (capture_vcd.h).
struct CapturedByte {
    std::uint8_t command = 0; // on CMD, to the pad
    std::uint8_t data = 0;    // on DATA, from the pad
    int startUs = 0;          // from ATT's fall to the byte's start
    // From the byte's end to the ACK pulse's fall; 0 when it came while the byte was still
    // shifting; nothing when none came.
    std::optional<int> ackUs;
    friend bool operator==(const CapturedByte&, const CapturedByte&) = default;
};

struct BusCapture {
    BusClock clock = BusClock::Khz125;
    std::uint8_t busResult = 0; // BusResult bits, as a full poll's
    int attLowUs = 0;           // from ATT's fall to its rise
    QList<CapturedByte> bytes;
    friend bool operator==(const BusCapture&, const BusCapture&) = default;
};

// Nothing for a frame of another command, or whose payload does not hold what it promises (a
// byte count that is not the length's, a clock that does not exist, starts out of order).
std::optional<BusCapture> decodeCapture(const AdapterFrame& frame);
// The payload the adapter sends for it: what the test adapters answer with.
QByteArray capturePayload(const BusCapture& capture);
