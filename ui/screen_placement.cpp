// SPDX-License-Identifier: MIT
#include "screen_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace
{

// The start of a span of `length` at `wanted`, inside the span of `room` from `first`.
int placeAlong(int wanted, int length, int first, int room)
{
    if (length >= room)
        return first;
    return std::clamp(wanted, first, first + room - length);
}

} // namespace

QRect placeInside(const QRect& wanted, const QRect& available)
{
    const int x = placeAlong(wanted.x(), wanted.width(), available.x(), available.width());
    const int y = placeAlong(wanted.y(), wanted.height(), available.y(), available.height());
    return QRect(QPoint(x, y), wanted.size());
}

void placeOnScreen(QWidget* window, const QPoint& seed)
{
    // A Wayland compositor places windows itself and ignores the position asked for; the seed
    // stays the window's own idea of where it is, as before.
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        window->move(seed);
        return;
    }
    QScreen* screen = QGuiApplication::screenAt(seed);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen) {
        window->move(seed);
        return;
    }
    // The frame's size is known once the native window exists (on Windows at once; under an X
    // window manager only after it has framed the window, so there the frame counts as none).
    window->winId();
    const QMargins frame =
        window->windowHandle() ? window->windowHandle()->frameMargins() : QMargins();
    const QRect wanted(seed, window->size().grownBy(frame));
    QRect available = screen->availableGeometry();
    // At a fractional scale the position and the size are rounded to device pixels each on its
    // own, and a window flush with the far edges can end one device pixel beyond them.
    const qreal ratio = screen->devicePixelRatio();
    if (ratio != std::floor(ratio))
        available.adjust(0, 0, -1, -1);
    window->move(placeInside(wanted, available).topLeft());
}
