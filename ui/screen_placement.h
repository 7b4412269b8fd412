// SPDX-License-Identifier: MIT
#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>

class QScreen;
class QWidget;

// Where a window whose frame would cover `wanted` goes within `available`, a screen's area
// without its task bars: where it fits, moved in as little as needed and keeping its size; along
// a side where it is larger than the area, its left or top edge at the area's, so that the title
// bar and the window's top-left corner stay reachable.
QRect placeInside(const QRect& wanted, const QRect& available);

// Moves a top-level window to `seed` (the frame's top-left corner), placed inside the available
// area of the screen that holds the seed, or of the primary screen when none does; a window
// larger than that area first scrolls inside one that fits. Where the platform ignores
// positions (Wayland: the compositor places windows) it is not moved.
void placeOnScreen(QWidget* window, const QPoint& seed);

// The frame a top-level window has, or will have once shown: the platform's, or where an X
// window manager has not framed it yet, a title bar of the style's height.
QMargins expectedFrame(QWidget* window);

// A screen's available area, less the device pixel that rounding at a fractional scale can add
// beyond its far edges.
QRect usableArea(const QScreen* screen);
