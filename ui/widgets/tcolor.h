// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <cstdint>

// Colours as the window definitions give them: blue-green-red order, 0x00BBGGRR.
using TColor = std::uint32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clWhite = 0xFFFFFF;
// "No colour": a shape filled with it paints white, as it looked at start.
inline constexpr TColor clNone = 0x1FFFFFFF;

inline QColor toQColor(TColor c)
{
    if (c == clNone)
        return QColor(Qt::white);
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}
