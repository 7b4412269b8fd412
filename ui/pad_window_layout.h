// SPDX-License-Identifier: MIT
#pragma once

#include <QSize>

class QWidget;

// The pad window's two arrangements: the form's two columns, and one column, Karok and Busz
// under Motorok, for a screen with no room beside the monitor window for two.
enum class PadLayout {
    TwoColumns,
    OneColumn,
};

// Puts the pad window's groups where `layout` has them and returns the size they then take.
QSize arrangePadWindow(QWidget& window, PadLayout layout);

// The size the groups take in `layout`, without moving them.
QSize padWindowSize(const QWidget& window, PadLayout layout);

// The width of a window that shows its narrowest group whole, with a scroll bar beside it: the
// least the one column may be narrowed to and still be of use.
int narrowestGroup(const QWidget& window);
