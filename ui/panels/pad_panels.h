// SPDX-License-Identifier: MIT
#pragma once

#include "pad_kinds.h"

class KindPanel;
class QWidget;

// The panel that shows one of a kind's own parts, made for the pad window; nullptr for the parts
// the form draws itself (the controller, the pressures, the motors, the sticks, the bus).
KindPanel* makeKindPanel(PadPanel part, QWidget* parent);

// Every part a kind may show, the form's and the kinds' own.
inline constexpr PadPanel kEveryPadPanel[] = {
    PadPanel::Controller,
    PadPanel::Pressures,
    PadPanel::Motors,
    PadPanel::Sticks,
    PadPanel::Bus,
    PadPanel::Steering,
    PadPanel::Dial,
    PadPanel::MouseTrail,
    PadPanel::DanceArrows,
    PadPanel::GuitarFrets,
    PadPanel::ButtonsAndFields,
    PadPanel::LightGun,
    PadPanel::RawAnswer,
};
