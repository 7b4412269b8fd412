// SPDX-License-Identifier: MIT
#pragma once

#include "adapter_protocol.h"

#include <QByteArray>

// The bytes to write for each extended request. A command that takes arguments has its own
// builder; adapterRequest() gives nothing for one, since a request cut short is dropped by the
// adapter after its argument time limit and would only cost that time.
QByteArray adapterRequest(AdapterCommand command);
QByteArray modeRequest(PadMode mode, bool pressure);
QByteArray motorsRequest(MotorState motors);
QByteArray busClockRequest(BusClock clock);
// Version 4: the same for one slot of a multitap, 0 to kSlotCount - 1.
QByteArray slotPollRequest(int slot);
QByteArray slotInfoRequest(int slot);
QByteArray slotModeRequest(int slot, PadMode mode, bool pressure);
QByteArray slotMotorsRequest(int slot, MotorState motors);
// Version 2: answered with the tag, after every answer to what was written before it.
QByteArray syncRequest(std::uint8_t tag);

// How many argument bytes follow the command byte; -1 for a byte that is no command.
int adapterArgumentCount(std::uint8_t command);
// From the request's last byte written to its answer's last byte read.
int adapterTimeLimitMs(std::uint8_t command);
