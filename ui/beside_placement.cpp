// SPDX-License-Identifier: MIT
#include "beside_placement.h"

#include "screen_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

QPoint besideSeed(const QRect& neighbour, const QSize& size, const QRect& available)
{
    const QPoint right(neighbour.right() + 1, neighbour.top());
    const QPoint left(neighbour.left() - size.width(), neighbour.top());
    if (available.contains(QRect(right, size)))
        return right;
    if (available.contains(QRect(left, size)))
        return left;
    return right;
}

void placeBeside(QWidget* window, const QWidget* neighbour)
{
    const QRect frame = neighbour->frameGeometry();
    QScreen* screen = neighbour->screen() ? neighbour->screen() : QGuiApplication::primaryScreen();
    window->winId();
    const QMargins margins =
        window->windowHandle() ? window->windowHandle()->frameMargins() : QMargins();
    const QSize size = window->size().grownBy(margins);
    const QRect available = screen ? screen->availableGeometry() : QRect(frame.topLeft(), size);
    placeOnScreen(window, besideSeed(frame, size, available));
}
