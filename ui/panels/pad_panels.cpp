// SPDX-License-Identifier: MIT
#include "pad_panels.h"

// The kinds known so far are the digital pad and the DualShock family, which the window was
// drawn for: each shows every panel, the parts it lacks greyed out with the reason, so that a
// pad switching between digital and analog keeps its window as it is. A kind with other data
// (a guitar's whammy bar, a mouse) gets a row of its own here.
PadPanels panelsFor(PadKind kind)
{
    switch (kind) {
    case PadKind::None:
    case PadKind::Digital:
    case PadKind::DualShock:
    case PadKind::DualShock2:
    case PadKind::Unrecognised:
        return {};
    }
    return {};
}
