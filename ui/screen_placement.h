// SPDX-License-Identifier: MIT
#pragma once

#include <QPoint>
#include <QRect>

class QWidget;

// Where a window whose frame would cover `wanted` goes within `available`, a screen's area
// without its task bars: where it fits, moved in as little as needed and keeping its size; along
// a side where it is larger than the area, its left or top edge at the area's, so that the title
// bar and the window's top-left corner stay reachable.
QRect placeInside(const QRect& wanted, const QRect& available);

// Moves a top-level window to `seed` (the frame's top-left corner), placed inside the available
// area of the screen that holds the seed, or of the primary screen when none does. Where the
// platform ignores positions (Wayland: the compositor places windows) it does nothing.
void placeOnScreen(QWidget* window, const QPoint& seed);
