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
