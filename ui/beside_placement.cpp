// SPDX-License-Identifier: MIT
#include "beside_placement.h"

#include "pad_window_layout.h"
#include "screen_placement.h"
#include "scroll_fit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace
{

// The neighbour's left edge nearest to where it stands that leaves `width` beside it within
// `available`; none where the two together are wider than the area.
std::optional<int> neighbourLeft(const QRect& neighbour, int width, const QRect& available)
{
    if (neighbour.width() + width > available.width())
        return std::nullopt;
    const int leftmost = available.left() + width;
    const int rightmost = available.left() + available.width() - width - neighbour.width();
    const int stay = std::clamp(neighbour.left(), available.left(),
                                available.left() + available.width() - neighbour.width());
    // Standing where it is, room on the right or on the left: no move.
    if (stay <= rightmost || stay >= leftmost)
        return stay;
    return stay - rightmost <= leftmost - stay ? rightmost : leftmost;
}

} // namespace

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

BesidePlan planBeside(const QRect& neighbour, const QSize& twoColumns, const QSize& oneColumn,
                      int narrowest, const QRect& available)
{
    BesidePlan plan{neighbour, {}, PadLayout::TwoColumns};
    const auto besideIt = [&](PadLayout layout, const QSize& size) {
        const std::optional<int> left = neighbourLeft(neighbour, size.width(), available);
        if (!left)
            return false;
        plan.neighbour.moveLeft(*left);
        plan.layout = layout;
        // Level with the neighbour's top where it can be; the side is chosen by width alone.
        const int top = std::clamp(plan.neighbour.top(), available.top(),
                                   available.top() + available.height() - size.height());
        QRect level = plan.neighbour;
        level.moveTop(top);
        plan.window = QRect(besideSeed(level, size, available), size);
        return true;
    };
    if (besideIt(PadLayout::TwoColumns, twoColumns) || besideIt(PadLayout::OneColumn, oneColumn))
        return plan;
    // Narrower than its one column, as wide as the room beside the neighbour at the area's edge,
    // it scrolls across too.
    const int room = available.width() - neighbour.width();
    if (room >= narrowest && besideIt(PadLayout::OneColumn, QSize(room, oneColumn.height())))
        return plan;
    plan.underNeighbour = true;
    // Two columns only where they show without scrolling across: the sizes are within the
    // area already, so a width that fills it is one that scrolls.
    plan.layout =
        twoColumns.width() < available.width() ? PadLayout::TwoColumns : PadLayout::OneColumn;
    const QSize size = plan.layout == PadLayout::TwoColumns ? twoColumns : oneColumn;
    const QSize window(std::min(size.width(), available.width()), size.height());
    const int roomRight = available.right() - neighbour.right();
    const int roomLeft = neighbour.left() - available.left();
    const int x = roomRight >= roomLeft ? available.left() + available.width() - window.width()
                                        : available.left();
    const int y = std::clamp(neighbour.top(), available.top(),
                             available.top() + available.height() - window.height());
    plan.window = QRect(QPoint(x, y), window);
    return plan;
}

bool placeBeside(QWidget* window, QWidget* neighbour)
{
    QScreen* screen = neighbour->screen() ? neighbour->screen() : QGuiApplication::primaryScreen();
    const QRect frame = neighbour->frameGeometry();
    const QMargins margins = expectedFrame(window);
    if (!screen) {
        window->move(besideSeed(frame, window->size().grownBy(margins), frame));
        return false;
    }
    const QRect available = usableArea(screen);
    // Each arrangement's frame where it had the whole area: as tall as that allows, scrolling
    // beyond it, and with the scroll bar's breadth added then.
    const auto frameOf = [&](PadLayout layout) {
        const QSize room = available.size().shrunkBy(margins);
        return sizeWithin(window, padWindowSize(*window, layout), room).grownBy(margins);
    };
    const BesidePlan plan =
        planBeside(frame, frameOf(PadLayout::TwoColumns), frameOf(PadLayout::OneColumn),
                   narrowestGroup(*window) + margins.left() + margins.right(), available);
    if (plan.neighbour.topLeft() != frame.topLeft())
        neighbour->move(plan.neighbour.topLeft());
    const QSize contents = arrangePadWindow(*window, plan.layout);
    fitWithin(window, contents, plan.window.size().shrunkBy(margins));
    window->move(plan.window.topLeft());
    return plan.underNeighbour;
}
