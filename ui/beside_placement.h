// SPDX-License-Identifier: MIT
#pragma once

#include "pad_window_layout.h"

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// Where a window of frame size `size` goes beside a neighbour whose frame is `neighbour`: to its
// right, top edges level, when it fits there within `available`; to its left when only that
// fits; otherwise to the right, for the placement inside the screen to pull in.
QPoint besideSeed(const QRect& neighbour, const QSize& size, const QRect& available);

// Where the pad window and the monitor window stand, as frames.
struct BesidePlan {
    QRect neighbour;  // the monitor window, moved only where that makes room
    QRect window;     // the pad window, its height within the area (it scrolls beyond that)
    PadLayout layout; // the arrangement whose width `window` has
    // No arrangement fits beside the neighbour: the window stands under it, at the screen's edge
    // on the side with more room, where what shows of it brings it up when clicked.
    bool underNeighbour = false;
};

// The pad window beside the monitor window `neighbour` within `available`: in two columns (frame
// size `twoColumns`, within the area) where they fit beside it, then in one (`oneColumn`), then in
// one narrowed to the room beside the neighbour, down to `narrowest`, scrolling across. The
// neighbour stays where the window fits beside it as it stands; otherwise it moves sideways as
// little as makes room.
BesidePlan planBeside(const QRect& neighbour, const QSize& twoColumns, const QSize& oneColumn,
                      int narrowest, const QRect& available);

// Moves a top-level window beside a shown one, inside the available area of its screen, and the
// shown one where that makes room; arranges and sizes the window for the room it has. Returns
// whether it stands under the shown one, to be lowered once shown.
bool placeBeside(QWidget* window, QWidget* neighbour);
