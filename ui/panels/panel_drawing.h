// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QRect>
#include <QString>

class QPainter;

// What the kind panels draw alike: a button that is held or not, and a value on a scale.
inline const QColor kHeldColour(0, 96, 200);

void drawButton(QPainter& painter, const QRect& place, const QString& name, bool held);
// A value from 0 to `maximum` as a filled bar, the value written after it; a negative value is
// one the answer did not reach, drawn as an empty frame.
void drawBar(QPainter& painter, const QRect& place, int value, int maximum);
// A text at the left of the place, centred up and down.
void drawText(QPainter& painter, const QRect& place, const QString& text);
