// SPDX-License-Identifier: MIT
#pragma once

#include "bus_capture.h"

#include <QByteArray>
#include <QList>

// The captured exchanges as a plain-text table, one row per byte: what went out on CMD, what
// came back on DATA, when the byte started and when the ACK came after it, and what the adapter
// made of the exchange (no pad, no ACK, wrong 0x5A, an answer cut short).
QByteArray captureTable(const QList<BusCapture>& exchanges);
