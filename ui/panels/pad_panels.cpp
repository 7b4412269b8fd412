// SPDX-License-Identifier: MIT
#include "pad_panels.h"

// The window was drawn for the digital pad and the DualShock family, and every kind shows every
// panel for now, the parts it lacks greyed out with the reason, so that a pad switching between
// digital and analog keeps its window as it is. A kind with other data (a guitar's whammy bar, a
// mouse) gets a row of its own here.
PadPanels panelsFor(PadKind kind)
{
    switch (kind) {
    case PadKind::None:
    case PadKind::Digital:
    case PadKind::DualShock:
    case PadKind::DualShock2:
    case PadKind::Unrecognised:
    case PadKind::AnalogJoystick:
    case PadKind::NeGcon:
    case PadKind::Jogcon:
    case PadKind::Mouse:
    case PadKind::KonamiGun:
    case PadKind::GunCon:
    case PadKind::DanceMat:
    case PadKind::Guitar:
    case PadKind::Multitap:
    case PadKind::Config:
        return {};
    }
    return {};
}
