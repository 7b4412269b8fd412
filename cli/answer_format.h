// SPDX-License-Identifier: MIT
#pragma once

#include "adapter_protocol.h"

#include <QByteArray>
#include <QByteArrayList>

#include <array>
#include <cstdint>

struct ControllerState;
struct PadReading;

// The default line fits a console of this width, whatever the answer.
inline constexpr int kLineColumns = 80;

// A pad sends a pressed button as a 0 bit; an adapter that inverts sends a 1.
enum class PressedBit { Low, High };

using Pressures = std::array<std::uint8_t, kPressureCount>;

// What an answer line shows besides the 8 bytes.
struct AnswerExtras {
    PressedBit pressed = PressedBit::Low;
    bool withPressures = false;
    // Set when the answer carried them; with withPressures and none, the line says so.
    const Pressures* pressures = nullptr;
    // Set for a full poll whose exchange the bus reports damaged: why, as the line says it.
    const char* damage = nullptr;
    // Set with --fields: the answer as its kind reads it, shown instead of the 8 bytes and the
    // standard pad's button names (kind_format.h).
    const PadReading* reading = nullptr;
    // psxpad's own adapter: the kind's key ("dualshock2"), after the time and before the bytes;
    // and with --slot or --slots the slot's letter before it.
    const char* kind = nullptr;
    char slot = 0;
};

// What a line or a JSON entry shows of a slot with no pad in it.
inline constexpr char kEmptySlot[] = "empty";

// The names of the pressed buttons, in the order of the button table.
QByteArrayList pressedButtonNames(const ControllerState& state, PressedBit pressed);

// One answer as a line of standard output, newline included. seconds is the time since the
// port opened.
//
// Text: the time, the 8 bytes as the "Answers:" box shows them, and the pressed buttons by name
// in the order of the button table:
//    12.345  115,90,255,239,128,128,128,128  Triangle
// and from psxpad's own adapter the slot and the kind before the bytes:
//    12.345  B  dualshock2  115,90,255,239,128,128,128,128  Triangle
// Where all the names would not fit in 80 columns, each is given by its two-letter code
// instead (Se L3 R3 St Up Rt Dn Lt Sq Cr Ci Tr R1 L1 R2 L2). With pressures, the 12 of them
// follow the bytes after "p ", Right first. A damaged exchange ends its line with
// "  damaged: no ACK" (or "wrong 0x5A").
QByteArray answerLine(double seconds, const ControllerState& state,
                      const AnswerExtras& extras = {});
// JSON, one object per line, for scripts:
//   {"time":12.345,"bytes":[...],"id":115,"status":90,"buttons":["Triangle"],
//    "axes":{"lx":128,"ly":128,"rx":128,"ry":128}}
// with pressures also "pressure":{"right":N,...,"r2":N}, or "pressure":null when the answer
// carried none; a damaged exchange also "damage":"no ACK"; from psxpad's own adapter "kind"
// and with a slot "slot":"B".
QByteArray answerJson(double seconds, const ControllerState& state,
                      const AnswerExtras& extras = {});
// The members of answerJson()'s object but the time, without the braces.
QByteArray answerJsonMembers(const ControllerState& state, const AnswerExtras& extras);
// One slot of a --slots poll with no pad, or with no answer: "  B  empty".
QByteArray emptySlotLine(double seconds, char slot, const char* what = kEmptySlot);
// {"time":12.345,"slots":[{"slot":"A","kind":...},{"slot":"B","kind":"empty"},...]}: each
// entry answerJsonMembers()'s, or the slot and a kind of "empty" (or "none": no answer).
QByteArray slotsJson(double seconds, const QByteArrayList& entries);
