// SPDX-License-Identifier: MIT
#pragma once

#include "adapter_protocol.h"

#include <QByteArray>
#include <QString>

#include <optional>

class StickStats;

// The lines psxpad-cli prints about the adapter and the pad, newline included.

// "PORT: the adapter answers only the 8-byte poll"
QByteArray seedAdapterLine(const QString& port);
// "PORT: psxpad adapter, protocol 1; full poll, pad info, ...", then its bus clocks.
QByteArray signatureText(const QString& port, const AdapterSignature& signature);
// "pad: DualShock 2, analog with pressure (ID 0x79), LED on", then what the adapter applies.
QByteArray padInfoText(const PadInfo& info);
// "pad: analog (ID 0x73)": all a poll's answer tells of the pad.
QByteArray padIdLine(std::uint8_t id);
// "PORT: no pressures: the pad is a DualShock, analog (ID 0x73)": why a run that asked for the
// pressures gets none. info: what the adapter last said of the pad; id: the answer's.
QByteArray noPressureLine(const QString& port, const std::optional<PadInfo>& info, std::uint8_t id);
// "counters: 120 exchanges, 0 no ACK, 3 no pad, 0 wrong 0x5A," and on a second line
// "1 pad gone, 1 pad back".
QByteArray countersLine(const BusCounters& counters);
// " 500 kHz: 50 of 50 answered, 100 %", then the counters as countersLine() gives them.
QByteArray sweepLine(BusClock clock, int answered, int polls, const BusCounters& counters);
// Per axis its centre, noise, lowest and highest; per stick the share of the gate reached.
QByteArray stickText(const StickStats& stats);
// The same as one JSON object on a line, after a run's JSON answers:
//   {"sticks":{"rx":{"centre":128,"noise":2,"lowest":0,"highest":255},...,
//    "gate":{"right":0.972,"left":0}}}
QByteArray stickJson(const StickStats& stats);

const char* padKindName(PadKind kind);
const char* padModeName(PadMode mode);
