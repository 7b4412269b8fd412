// SPDX-License-Identifier: MIT
#pragma once

#include "pad_model.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

// The simulated adapter's pad from its command line: --pad, --field, --pressure, --fault.

struct PadKindChoice {
    PadKind kind = PadKind::DualShock2;
    bool plugged = true; // "none": no pad in the socket
};
// A key of the kinds table that a device can be (not "config" or "multitap"), or "none".
std::optional<PadKindChoice> parsePadKind(const QString& text);
// The keys parsePadKind takes, joined by ", ".
QString padKindKeys();
// For --help: each kind's key, what it is, its buttons and its fields, one kind a line or two.
QString padKindHelp();

// A multitap's four slots: "dualshock2,none,mouse,negcon", each a key parsePadKind takes.
using SlotKinds = std::array<std::optional<PadKind>, 4>;
std::optional<SlotKinds> parseSlots(const QString& text, QString* error);

// The kind's fields by their keys: "twist=200,i=30". Sets *error on failure.
using FieldSet = QList<QPair<QByteArray, int>>;
std::optional<FieldSet> parseFields(const QString& text, PadKind kind, QString* error);

// Pressures by the names of the pad's buttons in lower case, any subset, in any order:
// "right=N,left=N,up=N,down=N,triangle=N,circle=N,cross=N,square=N,l1=N,r1=N,l2=N,r2=N",
// N from 0 to 255. Unnamed buttons stay at 0. Sets *error on failure.
using PressureSet = std::array<std::optional<std::uint8_t>, PadModel::kPressureCount>;
std::optional<PressureSet> parsePressures(const QString& text, QString* error);
// The names above, in the pad's order.
const char* pressureName(int index);

// none, drop-5a or short.
std::optional<PadModel::Fault> parseFault(const QString& text);

// "motors: small=on large=128": the line the simulated adapter prints on each change.
QString motorLine(bool small, std::uint8_t large);
