// SPDX-License-Identifier: MIT
#pragma once

#include "button_table.h"

#include <QByteArray>
#include <QByteArrayView>

#include <array>
#include <cstdint>
#include <span>
#include <vector>

// Every kind of controller the PlayStation bus carries, one row each. A kind is told by what the
// device answers: the high nibble of its ID, and for the pads that take configuration the type
// byte of their 0x45 answer. Whatever needs to know what an ID means, what a kind carries or what
// it is called reads this table: the decoders, the adapter's model of a pad, the command-line
// tool and the windows.
enum class PadKind {
    None,
    Digital,
    DualShock,
    DualShock2,
    Unrecognised, // an ID, or a type byte, that no row holds
    AnalogJoystick,
    NeGcon,
    Jogcon,
    Mouse,
    KonamiGun,
    GunCon,
    DanceMat,
    Guitar,
    Multitap,
    Config,
};

// What a guided test asks of a field: nothing (it is read with a stick, or cannot be judged
// without what the device is pointed at), to be taken from rest to each end of its range, or to
// one of them, or to be moved both ways (a count per poll).
enum class FieldTravel {
    None,
    BothEnds, // rests in the middle: a twist
    FullEnd,  // rests at one end and goes to the other: an analog trigger
    OneEnd,   // rests in the middle and goes to an end the descriptions do not name
    BothWays, // signed counts: movement since the last poll, a dial
};

// How a field's bits sit in the data bytes after the 0x5A byte, counted from 0.
struct PadField {
    const char* key;    // as psxpad-cli's JSON and the simulated adapter's keys name it
    int offset;         // first data byte
    int size;           // 1, or 2 for a little-endian halfword
    bool isSigned;      // two's complement in the bits of mask
    std::uint16_t mask; // the field's bits, contiguous
    std::uint16_t rest; // the value a device at rest gives
    FieldTravel travel = FieldTravel::None;
};

// A button a kind really has, at the bit of the standard pad's button it takes.
struct KindButton {
    PadButton bit;
    const char* name; // as this device labels it, lower case: "a", "trigger", "green"
};

// What tells a kind apart beyond its ID.
enum class KindSign {
    Id,              // the ID alone
    OppositeArrows,  // a digital or analog answer with left and right, or up and down, at once
    NeverFromAnswer, // answers as another kind does: no one answer names it (the answers since
                     // the pad came may, as PadKindWatch reads them)
};

// The parts of the pad window a kind's answers fill. The table names them; the window maps each to
// the panel that shows it.
enum class PadPanel {
    Controller,       // the kind, the adapter and the settings
    Pressures,        // the 12 pressures
    Motors,           // the two motors
    Sticks,           // both sticks with their figures
    Bus,              // the adapter's counters and the capture
    Steering,         // a steering controller's twist and its analog inputs
    Dial,             // a dial's count and the way it was turned
    MouseTrail,       // a mouse's buttons, movement and summed position
    DanceArrows,      // a mat's arrows, opposite ones at once among them
    GuitarFrets,      // a guitar's frets, strum bar, whammy bar and tilt
    ButtonsAndFields, // the buttons and the fields, by the names the row gives them
    LightGun,         // as ButtonsAndFields, with what aiming needs
    RawAnswer,        // the ID and the bytes as they came
};

struct PadKindRow {
    PadKind kind;
    const char* key;       // "dualshock2": psxpad-cli's JSON, psxpad-adapter-sim --pad
    const char* name;      // "DualShock 2": psxpad-cli's text
    const char* hungarian; // the pad window's text
    const char* modeName;  // what its answer's ID says of its mode: "analog with pressure"
    std::uint8_t id;       // the ID of the kind's own mode; 0xFF none
    bool wholeFamily;      // any ID with the same high nibble is this kind's
    std::uint8_t type;     // the first data byte of its 0x45 answer; 0xFF when it has none
    KindSign sign;
    int motors;        // vibration or force-feedback motors
    bool configurable; // takes 0x43 and can be set digital or analog
    bool pressures;    // can be set to send the 12 pressures
    std::span<const KindButton> buttons;
    std::span<const PadField> fields;
    const char* source; // where the facts of its answer come from
    // The two button bytes of a device at rest, first byte low: bits it has not read 1, but the
    // mouse's bits 8 and 9 read 0 and a guitar holds its left arrow.
    std::uint16_t restButtons = 0xffff;
    // The pad window's parts for this kind, in no particular order.
    std::span<const PadPanel> panels = {};
};

bool kindShows(const PadKindRow& row, PadPanel panel);

std::span<const PadKindRow> padKinds();
const PadKindRow& padKindRow(PadKind kind);
// The row of that key, or nullptr.
const PadKindRow* padKindNamed(QByteArrayView key);

// The number of data bytes after the 0x5A byte that an ID announces: its low nibble counts
// halfwords, and 0 counts 16 of them (the multitap's long answer).
int padDataLength(std::uint8_t id);
inline constexpr int kPadDataMax = 32;
// Whether the button's bit reads 0 (held) in the data bytes after the 0x5A; false beyond them.
bool buttonHeld(QByteArrayView data, PadButton button);
// The arrow opposite this one (Up and Down, Left and Right); the button itself for any other.
PadButton oppositeArrow(PadButton button);
// Whether the kind's buttons at rest read this one held: a guitar's left arrow.
bool heldAtRest(const PadKindRow& row, PadButton button);
// What an ID alone says of the pad's mode: "digital", "analog with pressure", "mouse", "no pad",
// "an ID of no known mode".
const char* padIdMeaning(std::uint8_t id);
// Whether the kind an ID names carries both sticks (rx, ry, lx, ly) after its buttons.
bool answerCarriesSticks(std::uint8_t id);
// Whether it carries the 12 pressures after them: a DualShock 2's ID 0x79.
bool answerCarriesPressures(std::uint8_t id);
// The kind a poll's answer shows, from its ID and its data bytes (those after the 0x5A).
PadKind answerKind(std::uint8_t id, QByteArrayView data);
// The kind of the pad itself, from its ID and the type byte of its 0x45 answer (0xFF unknown): a
// DualShock in digital mode is still a DualShock.
PadKind padKind(std::uint8_t id, std::uint8_t type);
// The kinds a pad of this kind may really be, itself first: those that answer with its ID and
// that no answer tells apart (a guitar answers as a DualShock, a dance mat as a digital pad).
std::vector<PadKind> kindsAnsweringAs(PadKind kind);

// The 12 pressures of a DualShock 2, in the order the pad sends them after its sticks.
enum class PressureButton {
    Right,
    Left,
    Up,
    Down,
    Triangle,
    Circle,
    Cross,
    Square,
    L1,
    R1,
    L2,
    R2
};
inline constexpr int kPressureCount = 12;
struct PressureRow {
    PressureButton pressure;
    const char* name; // lower case, as psxpad-cli and the simulated adapter write it: "right"
    PadButton button; // the button it is the pressure of
};
std::span<const PressureRow> pressureRows();
const PressureRow& pressureRow(PressureButton pressure);
// The data byte of the first pressure.
inline constexpr int kFirstPressureOffset = 6;
