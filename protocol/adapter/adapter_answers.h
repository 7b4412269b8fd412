// SPDX-License-Identifier: MIT
#pragma once

#include "adapter_protocol.h"

#include <optional>

// The frames' payloads as values. Each gives nothing for a frame of another command, or whose
// payload does not hold what its command promises, so a damaged answer is never shown as one.
std::optional<AdapterSignature> decodeHello(const AdapterFrame& frame);
std::optional<FullPoll> decodeFullPoll(const AdapterFrame& frame);
// A multitap's long answer (ID 0x80) when there is one, else slot A's answer as it came.
std::optional<FullPoll> decodeTapPoll(const AdapterFrame& frame);
std::optional<InSlot<FullPoll>> decodeSlotPoll(const AdapterFrame& frame);
// Answers both slot info and slot mode.
std::optional<InSlot<PadInfo>> decodeSlotInfo(const AdapterFrame& frame);
std::optional<InSlot<MotorState>> decodeSlotMotors(const AdapterFrame& frame);
// Answers both pad info and mode.
std::optional<PadInfo> decodePadInfo(const AdapterFrame& frame);
std::optional<MotorState> decodeMotors(const AdapterFrame& frame);
std::optional<BusClockAnswer> decodeBusClock(const AdapterFrame& frame);
// The sync command's tag.
std::optional<std::uint8_t> decodeSync(const AdapterFrame& frame);
// Answers both counters and counters with reset.
std::optional<BusCounters> decodeCounters(const AdapterFrame& frame);

// The lower-case name of a pressure-sensitive button, as psxpad-cli and the simulated adapter
// write it: "right", "left", ..., "r2".
const char* pressureButtonName(PressureButton button);
// The button of that name, or nothing.
std::optional<PressureButton> pressureButtonNamed(const QByteArray& name);

// "62.5 kHz", "125 kHz", ...
const char* busClockName(BusClock clock);
// "62,5 kHz", "125 kHz", ...: as the windows write it, UTF-8.
const char* busClockHungarianName(BusClock clock);
// The pad's bus clock in Hz.
int busClockHz(BusClock clock);
