// SPDX-License-Identifier: MIT
#pragma once

#include <QSize>

class QWidget;

// The client size of a window whose contents take `contents` within `room`: the contents' own
// size where they fit; otherwise as much as the room allows, with a scroll bar's breadth added
// along a side that fits only without it.
QSize scrolledSize(const QSize& contents, const QSize& room, int barBreadth);

// scrolledSize with the scroll bars of `window`'s style.
QSize sizeWithin(const QWidget* window, const QSize& contents, const QSize& room);

// Gives a fixed-size window whose contents take `contents` the size that fits `room` (its client
// area's room on the screen). Where they do not fit, the window's child widgets move into a
// scroll area filling it, at the places the form gave them, and scroll there; once moved they
// stay, and a later call only sizes them again. Returns whether the contents scroll.
bool fitWithin(QWidget* window, const QSize& contents, const QSize& room);

// The widget that holds a window's contents: the window itself, or the scroll area's contents
// once they have moved there.
QWidget* contentsOf(QWidget* window);
