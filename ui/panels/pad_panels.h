// SPDX-License-Identifier: MIT
#pragma once

#include "adapter_protocol.h"

// Which of the pad window's panels a kind of pad gets. A panel a kind has but cannot use now (a
// digital pad's pressures) stays, greyed out with the reason; a panel for data the kind never
// carries is left out.
struct PadPanels {
    bool controller = true;
    bool pressure = true;
    bool motors = true;
    bool sticks = true;
    bool bus = true;
    friend bool operator==(const PadPanels&, const PadPanels&) = default;
};

PadPanels panelsFor(PadKind kind);
