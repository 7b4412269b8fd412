// SPDX-License-Identifier: MIT
#include "pad_kinds.h"

#include <algorithm>
#include <cassert>

namespace
{
using B = PadButton;

constexpr KindButton kPadButtons[] = {
    {B::Select, "select"},
    {B::Start, "start"},
    {B::Up, "up"},
    {B::Right, "right"},
    {B::Down, "down"},
    {B::Left, "left"},
    {B::L2, "l2"},
    {B::R2, "r2"},
    {B::L1, "l1"},
    {B::R1, "r1"},
    {B::Triangle, "triangle"},
    {B::Circle, "circle"},
    {B::Cross, "cross"},
    {B::Square, "square"},
};
constexpr KindButton kAnalogPadButtons[] = {
    {B::Select, "select"},
    {B::L3, "l3"},
    {B::R3, "r3"},
    {B::Start, "start"},
    {B::Up, "up"},
    {B::Right, "right"},
    {B::Down, "down"},
    {B::Left, "left"},
    {B::L2, "l2"},
    {B::R2, "r2"},
    {B::L1, "l1"},
    {B::R1, "r1"},
    {B::Triangle, "triangle"},
    {B::Circle, "circle"},
    {B::Cross, "cross"},
    {B::Square, "square"},
};
// neGcon: the bits of the standard pad's R1, triangle and circle carry its R, B and A.
constexpr KindButton kNeGconButtons[] = {
    {B::Start, "start"}, {B::Up, "up"}, {B::Right, "right"}, {B::Down, "down"},
    {B::Left, "left"},   {B::R1, "r"},  {B::Triangle, "b"},  {B::Circle, "a"},
};
// The mouse's right and left buttons sit at the bits of L1 and R1.
constexpr KindButton kMouseButtons[] = {{B::L1, "right"}, {B::R1, "left"}};
constexpr KindButton kKonamiGunButtons[] = {
    {B::Start, "start"}, {B::Cross, "back"}, {B::Square, "trigger"}};
constexpr KindButton kGunConButtons[] = {{B::Start, "a"}, {B::Circle, "trigger"}, {B::Cross, "b"}};
// Most mats have no shoulder buttons.
constexpr KindButton kDanceMatButtons[] = {
    {B::Select, "select"},     {B::Start, "start"},   {B::Up, "up"},
    {B::Right, "right"},       {B::Down, "down"},     {B::Left, "left"},
    {B::Triangle, "triangle"}, {B::Circle, "circle"}, {B::Cross, "cross"},
    {B::Square, "square"},
};
// A guitar is a pad whose buttons are its frets, strum bar, star power and tilt; it holds the
// left arrow down for ever, which is how games tell it from a pad.
constexpr KindButton kGuitarButtons[] = {
    {B::R2, "green"},      {B::Circle, "red"},  {B::Triangle, "yellow"}, {B::Cross, "blue"},
    {B::Square, "orange"}, {B::Up, "strum-up"}, {B::Down, "strum-down"}, {B::Select, "star"},
    {B::Start, "start"},   {B::L2, "tilt"},     {B::Left, "guitar"},
};

constexpr PadField kStickFields[] = {
    {"rx", 2, 1, false, 0xff, 0x80},
    {"ry", 3, 1, false, 0xff, 0x80},
    {"lx", 4, 1, false, 0xff, 0x80},
    {"ly", 5, 1, false, 0xff, 0x80},
};
constexpr PadField kPressureFields[] = {
    {"rx", 2, 1, false, 0xff, 0x80},     {"ry", 3, 1, false, 0xff, 0x80},
    {"lx", 4, 1, false, 0xff, 0x80},     {"ly", 5, 1, false, 0xff, 0x80},
    {"right", 6, 1, false, 0xff, 0},     {"left", 7, 1, false, 0xff, 0},
    {"up", 8, 1, false, 0xff, 0},        {"down", 9, 1, false, 0xff, 0},
    {"triangle", 10, 1, false, 0xff, 0}, {"circle", 11, 1, false, 0xff, 0},
    {"cross", 12, 1, false, 0xff, 0},    {"square", 13, 1, false, 0xff, 0},
    {"l1", 14, 1, false, 0xff, 0},       {"r1", 15, 1, false, 0xff, 0},
    {"l2", 16, 1, false, 0xff, 0},       {"r2", 17, 1, false, 0xff, 0},
};
// The twist at rest: 0x80 in the maker's notes; one description measured 0x7F. The maker's
// value is the one a model gives; a tester shows whatever the device sends.
constexpr PadField kNeGconFields[] = {
    {"twist", 2, 1, false, 0xff, 0x80, FieldTravel::BothEnds},
    {"i", 3, 1, false, 0xff, 0, FieldTravel::FullEnd},
    {"ii", 4, 1, false, 0xff, 0, FieldTravel::FullEnd},
    {"l", 5, 1, false, 0xff, 0, FieldTravel::FullEnd},
};
// The dial: the descriptions do not settle whether the halfword after the buttons is a position
// or a change since the last poll, nor whether its lowest bit belongs to it. It is shown whole,
// as a signed count, with the halfword after it whose two low bits say which way it was turned.
constexpr PadField kJogconFields[] = {
    {"dial", 2, 2, true, 0xffff, 0, FieldTravel::BothWays},
    {"turned-left", 4, 1, false, 0x01, 0},
    {"turned-right", 4, 1, false, 0x02, 0},
};
constexpr PadField kMouseFields[] = {
    {"dx", 2, 1, true, 0xff, 0, FieldTravel::BothWays},
    {"dy", 3, 1, true, 0xff, 0, FieldTravel::BothWays},
};
// 8 MHz clocks since the line's sync and lines since the frame's; X 1 with Y 10 is "no light".
// Only a picture tube's beam gives them a value, so a guided test has nothing to ask of them.
constexpr PadField kGunConFields[] = {
    {"x", 2, 2, false, 0xffff, 0x0001},
    {"y", 4, 2, false, 0xffff, 0x000a},
};
// Which way the whammy bar moves its value from rest the descriptions do not say.
constexpr PadField kGuitarFields[] = {{"whammy", 5, 1, false, 0xff, 0x80, FieldTravel::OneEnd}};

using P = PadPanel;
// A pad of the DualShock family, and whatever shows as one: every part, those it cannot fill now
// greyed out with the reason, so that a pad switching between digital and analog keeps its window.
constexpr PadPanel kPadPanels[] = {P::Controller, P::Pressures, P::Motors, P::Sticks, P::Bus};
constexpr PadPanel kJoystickPanels[] = {P::Controller, P::ButtonsAndFields, P::Sticks, P::Bus};
constexpr PadPanel kGunPanels[] = {P::Controller, P::LightGun, P::Bus};
constexpr PadPanel kSteeringPanels[] = {P::Controller, P::Steering, P::Bus};
// The Jogcon's force feedback is driven in a way no description gives: no motors' part.
constexpr PadPanel kDialPanels[] = {P::Controller, P::Dial, P::Bus};
constexpr PadPanel kMousePanels[] = {P::Controller, P::MouseTrail, P::Bus};
constexpr PadPanel kMatPanels[] = {P::Controller, P::DanceArrows, P::Bus};
constexpr PadPanel kGuitarPanels[] = {P::Controller, P::GuitarFrets, P::Bus};
constexpr PadPanel kRawPanels[] = {P::Controller, P::RawAnswer, P::Bus};

constexpr const char* kPadSource =
    "psx-spx, Controllers (standard pads, ID table); padspecs.txt by Florin Sasu (mode IDs)";

// clang-format off
constexpr PadKindRow kRows[] = {
    {PadKind::None, "none", "no pad", "nincs", "no pad", 0xff, false, 0xff,
     KindSign::NeverFromAnswer, 0,
     false, false, {}, {}, "a released DATA line reads as 0xFF", 0xffff, kPadPanels},
    {PadKind::Digital, "digital", "digital pad", "digitális", "digital", 0x41, false, 0xff,
     KindSign::Id, 0, false, false, kPadButtons, {}, kPadSource, 0xffff, kPadPanels},
    {PadKind::DualShock, "dualshock", "DualShock", "DualShock", "analog", 0x73, true, 0x01,
     KindSign::Id, 2, true, false, kAnalogPadButtons, kStickFields, kPadSource, 0xffff,
     kPadPanels},
    {PadKind::DualShock2, "dualshock2", "DualShock 2", "DualShock 2", "analog with pressure", 0x79,
     false, 0x03, KindSign::Id, 2, true, true, kAnalogPadButtons, kPressureFields,
     "psx-spx, Controllers (analog buttons); the 0x4F answer format of the DualShock 2", 0xffff,
     kPadPanels},
    // Its ID is the one the simulated adapter's unknown device answers with: a keyboard's, which
    // psxpad does not decode.
    {PadKind::Unrecognised, "unknown", "pad of an unrecognised type", "ismeretlen",
     "an ID of no known mode", 0x96, false, 0xff, KindSign::NeverFromAnswer, 0, false, false, {},
     {},
     "its length from the ID's low nibble alone", 0xffff, kRawPanels},
    {PadKind::AnalogJoystick, "analog-joystick", "analog joystick", "analóg botkormány",
     "analog joystick", 0x53, false, 0xff, KindSign::Id, 0, false, false, kPadButtons,
     kStickFields, "psx-spx, Controllers (ID 5A53h); PuriPuri's input-monitor tables (SCPH-1110)",
     0xffff, kJoystickPanels},
    {PadKind::NeGcon, "negcon", "neGcon steering controller", "kormány (neGcon)", "neGcon", 0x23,
     false, 0xff, KindSign::Id, 0, false, false, kNeGconButtons, kNeGconFields,
     "psx-spx, Racing Controllers; Net Yaroze peripheral notes on the neGcon", 0xffff,
     kSteeringPanels},
    {PadKind::Jogcon, "jogcon", "Jogcon", "Jogcon (tárcsa)", "Jogcon", 0xe3, true, 0xff,
     KindSign::Id, 1, false, false, kPadButtons, kJogconFields,
     "psx-spx, Racing Controllers (Jogcon); padspecs.txt (IDs E3/E5)", 0xffff, kDialPanels},
    {PadKind::Mouse, "mouse", "mouse", "egér", "mouse", 0x12, false, 0xff, KindSign::Id, 0, false,
     false, kMouseButtons, kMouseFields,
     "psx-spx, Controllers - Mouse; Sony's 1996 controller seminar (relative movement)", 0xfcff,
     kMousePanels},
    {PadKind::KonamiGun, "konami-gun", "Konami light gun", "fénypisztoly (Konami)", "Konami gun",
     0x31, false, 0xff, KindSign::Id, 0, false, false, kKonamiGunButtons, {},
     "psx-spx, Lightguns - Konami (IRQ10): buttons only, the position is the console's timing",
     0xffff, kGunPanels},
    {PadKind::GunCon, "guncon", "GunCon light gun", "fénypisztoly (GunCon)", "GunCon", 0x63, false,
     0xff, KindSign::Id, 0, false, false, kGunConButtons, kGunConFields,
     "psx-spx, Lightguns - Namco (GunCon); pyroesp's GunCon notes (8 MHz X count)", 0xffff,
     kGunPanels},
    {PadKind::DanceMat, "dance-mat", "dance mat", "táncszőnyeg", "digital", 0x41, false, 0xff,
     KindSign::OppositeArrows, 0, false, false, kDanceMatButtons, {},
     "psx-spx, Controllers - Dance Mats: a digital pad that can press opposite arrows at once",
     0xffff, kMatPanels},
    {PadKind::Guitar, "guitar", "guitar", "gitár", "analog", 0x73, false, 0xff,
     KindSign::NeverFromAnswer, 0, false, false, kGuitarButtons, kGuitarFields,
     "StrategyWiki, Guitar Hero controls (fret to button table); the held left arrow from "
     "guitar-building guides",
     0xff7f, kGuitarPanels},
    {PadKind::Multitap, "multitap", "multitap", "multitap", "multitap", 0x80, false, 0xff,
     KindSign::Id, 0, false, false, {}, {},
     "psx-spx, Multitap Adaptor (SCPH-1070): 4 halfwords per slot", 0xffff, kPadPanels},
    {PadKind::Config, "config", "pad in configuration mode", "konfigurációs mód",
     "in configuration mode", 0xf3, true, 0xff, KindSign::Id, 0, false, false, {}, {},
     "psx-spx, Configuration Commands: always 9 bytes", 0xffff, kPadPanels},
};
// clang-format on

constexpr PressureRow kPressures[kPressureCount] = {
    {PressureButton::Right, "right", B::Right},
    {PressureButton::Left, "left", B::Left},
    {PressureButton::Up, "up", B::Up},
    {PressureButton::Down, "down", B::Down},
    {PressureButton::Triangle, "triangle", B::Triangle},
    {PressureButton::Circle, "circle", B::Circle},
    {PressureButton::Cross, "cross", B::Cross},
    {PressureButton::Square, "square", B::Square},
    {PressureButton::L1, "l1", B::L1},
    {PressureButton::R1, "r1", B::R1},
    {PressureButton::L2, "l2", B::L2},
    {PressureButton::R2, "r2", B::R2},
};

bool oppositeArrows(QByteArrayView data)
{
    return (buttonHeld(data, B::Left) && buttonHeld(data, oppositeArrow(B::Left))) ||
           (buttonHeld(data, B::Up) && buttonHeld(data, oppositeArrow(B::Up)));
}

const PadKindRow* rowOfId(std::uint8_t id)
{
    for (const PadKindRow& row : kRows) {
        if (row.sign == KindSign::Id && row.id == id)
            return &row;
    }
    for (const PadKindRow& row : kRows) {
        if (row.sign == KindSign::Id && row.wholeFamily && (row.id & 0xf0) == (id & 0xf0))
            return &row;
    }
    return nullptr;
}
} // namespace

bool buttonHeld(QByteArrayView data, PadButton button)
{
    const ButtonRow& row = buttonRow(button);
    const int at = row.answerByte - 3;
    return at < data.size() && (std::uint8_t(data[at]) & (1u << row.bit)) == 0;
}

PadButton oppositeArrow(PadButton button)
{
    switch (button) {
    case B::Up:
        return B::Down;
    case B::Down:
        return B::Up;
    case B::Left:
        return B::Right;
    case B::Right:
        return B::Left;
    default:
        return button;
    }
}

bool heldAtRest(const PadKindRow& row, PadButton button)
{
    const ButtonRow& b = buttonRow(button);
    const int bit = (b.answerByte - 3) * 8 + b.bit;
    return (row.restButtons & (1u << bit)) == 0;
}

std::span<const PadKindRow> padKinds()
{
    return kRows;
}

const PadKindRow& padKindRow(PadKind kind)
{
    for (const PadKindRow& row : kRows) {
        if (row.kind == kind)
            return row;
    }
    assert(false && "every kind has a row");
    return kRows[0];
}

const PadKindRow* padKindNamed(QByteArrayView key)
{
    for (const PadKindRow& row : kRows) {
        if (key == QByteArrayView(row.key))
            return &row;
    }
    return nullptr;
}

int padDataLength(std::uint8_t id)
{
    const int halfwords = id & 0x0f;
    return 2 * (halfwords == 0 ? 16 : halfwords);
}

const char* padIdMeaning(std::uint8_t id)
{
    if (id == 0xff)
        return padKindRow(PadKind::None).modeName;
    const PadKindRow* row = rowOfId(id);
    return (row ? *row : padKindRow(PadKind::Unrecognised)).modeName;
}

bool answerCarriesSticks(std::uint8_t id)
{
    const PadKindRow* row = id == 0xff ? nullptr : rowOfId(id);
    if (!row)
        return false;
    int sticks = 0;
    for (const PadField& field : row->fields) {
        for (const char* key : {"rx", "ry", "lx", "ly"})
            sticks += QByteArrayView(field.key) == QByteArrayView(key) ? 1 : 0;
    }
    return sticks == 4;
}

bool answerCarriesPressures(std::uint8_t id)
{
    const PadKindRow* row = id == 0xff ? nullptr : rowOfId(id);
    return row && row->pressures;
}

PadKind answerKind(std::uint8_t id, QByteArrayView data)
{
    if (id == 0xff)
        return PadKind::None;
    const PadKindRow* row = rowOfId(id);
    if (!row)
        return PadKind::Unrecognised;
    if ((row->kind == PadKind::Digital || row->kind == PadKind::DualShock) && oppositeArrows(data))
        return PadKind::DanceMat;
    return row->kind;
}

PadKind padKind(std::uint8_t id, std::uint8_t type)
{
    if (id == 0xff)
        return PadKind::None;
    if (type != 0xff) {
        for (const PadKindRow& row : kRows) {
            if (row.type == type)
                return row.kind;
        }
        return PadKind::Unrecognised;
    }
    // A pad with no status command to ask: what its ID says, an analog one being a DualShock's.
    const PadKindRow* row = rowOfId(id);
    if (!row)
        return PadKind::Unrecognised;
    return row->kind == PadKind::DualShock2 ? PadKind::DualShock : row->kind;
}

std::vector<PadKind> kindsAnsweringAs(PadKind kind)
{
    std::vector<PadKind> kinds{kind};
    const PadKindRow& own = padKindRow(kind);
    if (own.sign != KindSign::Id || kind == PadKind::None)
        return kinds;
    for (const PadKindRow& row : kRows) {
        if (row.kind != kind && row.sign != KindSign::Id && row.id == own.id)
            kinds.push_back(row.kind);
    }
    return kinds;
}

bool kindShows(const PadKindRow& row, PadPanel panel)
{
    return std::find(row.panels.begin(), row.panels.end(), panel) != row.panels.end();
}

std::span<const PressureRow> pressureRows()
{
    return kPressures;
}

const PressureRow& pressureRow(PressureButton pressure)
{
    return kPressures[static_cast<std::size_t>(pressure)];
}
