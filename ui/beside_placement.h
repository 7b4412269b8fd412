// SPDX-License-Identifier: MIT
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// Where a window of frame size `size` goes beside a neighbour whose frame is `neighbour`: to its
// right, top edges level, when it fits there within `available`; to its left when only that
// fits; otherwise to the right, for the placement inside the screen to pull in.
QPoint besideSeed(const QRect& neighbour, const QSize& size, const QRect& available);

// Moves a top-level window beside a shown one, inside the available area of its screen.
void placeBeside(QWidget* window, const QWidget* neighbour);
