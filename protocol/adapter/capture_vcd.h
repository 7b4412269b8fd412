// SPDX-License-Identifier: MIT
#pragma once

#include "bus_capture.h"

#include <QByteArray>
#include <QList>

// The captured exchanges as a Value Change Dump of the lines ATT, CLK, CMD, DATA and ACK, which
// logic-analyser tools open. The adapter samples none of them at bit level, so they are redrawn:
// ATT falls at each exchange's start and rises when the adapter recorded; each byte starts when
// the adapter recorded and its 8 clocks run at the bus clock, mode 3 (the clock idles high, CMD
// and DATA change on its falling edge), least significant bit first; DATA is the pull-up's 1
// between bytes; ACK falls when the adapter saw it and is drawn kDrawnAckUs wide. The exchanges
// follow each other kExchangeGapUs apart, not at the time the host asked for them.
inline constexpr int kDrawnAckUs = 2;
inline constexpr int kExchangeGapUs = 500;

// The time unit the file counts in, in ns: a fraction of the fastest clock's half period, so
// that every edge falls on a whole count.
int captureTimescaleNs(const QList<BusCapture>& exchanges);
QByteArray captureVcd(const QList<BusCapture>& exchanges);
