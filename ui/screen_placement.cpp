// SPDX-License-Identifier: MIT
#include "screen_placement.h"

#include "scroll_fit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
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

QMargins expectedFrame(QWidget* window)
{
    window->winId();
    const QMargins frame =
        window->windowHandle() ? window->windowHandle()->frameMargins() : QMargins();
    // An X window manager frames a window only once it is shown; until then the title bar's
    // height is the style's guess, so that a window made to fit keeps its bottom on the screen.
    if (frame.isNull() && QGuiApplication::platformName() == QLatin1String("xcb") &&
        window->testAttribute(Qt::WA_WState_Created) && !window->isVisible())
        return QMargins(0, window->style()->pixelMetric(QStyle::PM_TitleBarHeight), 0, 0);
    return frame;
}

QRect usableArea(const QScreen* screen)
{
    QRect available = screen->availableGeometry();
    // At a fractional scale the position and the size are rounded to device pixels each on its
    // own, and a window flush with the far edges can end one device pixel beyond them.
    const qreal ratio = screen->devicePixelRatio();
    if (ratio != std::floor(ratio))
        available.adjust(0, 0, -1, -1);
    return available;
}

void placeOnScreen(QWidget* window, const QPoint& seed)
{
    QScreen* screen = QGuiApplication::screenAt(seed);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen) {
        window->move(seed);
        return;
    }
    // The frame's size is known once the native window exists (on Windows at once; under an X
    // window manager only after it has framed the window).
    const QMargins frame = expectedFrame(window);
    const QRect available = usableArea(screen);
    // A window larger than the screen scrolls inside one that fits; placed where it stands, it
    // keeps the form's own size.
    const QSize contents = contentsOf(window)->size();
    fitWithin(window, contents, available.size().shrunkBy(frame));
    // A Wayland compositor places windows itself and ignores the position asked for; the seed
    // stays the window's own idea of where it is, as before.
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        window->move(seed);
        return;
    }
    const QRect wanted(seed, window->size().grownBy(frame));
    window->move(placeInside(wanted, available).topLeft());
}
