// SPDX-License-Identifier: MIT
#include "pad_window_layout.h"

#include <QGroupBox>
#include <QStyle>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace
{

const char* const kFormPlace = "padFormPlace";

struct Group {
    QWidget* widget;
    QRect formPlace; // where the form put it
};

// The window's outer groups, with the places the form gave them.
std::vector<Group> groupsOf(const QWidget& window)
{
    std::vector<Group> groups;
    const auto boxes = window.findChildren<QGroupBox*>();
    for (QGroupBox* box : boxes) {
        if (qobject_cast<QGroupBox*>(box->parentWidget()))
            continue;
        if (!box->property(kFormPlace).isValid())
            box->setProperty(kFormPlace, box->geometry());
        groups.push_back({box, box->property(kFormPlace).toRect()});
    }
    return groups;
}

// The groups' places in `layout`: the form's own, or the right-hand column stacked under the
// left-hand one, in their order from the top, with the form's gap between groups.
std::vector<QRect> placesIn(const std::vector<Group>& groups, PadLayout layout)
{
    std::vector<QRect> places;
    for (const Group& group : groups)
        places.push_back(group.formPlace);
    if (layout == PadLayout::TwoColumns || groups.empty())
        return places;
    const int left = std::min_element(places.begin(), places.end(), [](auto& a, auto& b) {
                         return a.left() < b.left();
                     })->left();
    int leftRight = left;
    int leftBottom = 0;
    int gap = -1;
    std::vector<std::size_t> moved;
    for (std::size_t i = 0; i < places.size(); ++i) {
        if (places[i].left() != left) {
            moved.push_back(i);
            continue;
        }
        leftRight = std::max(leftRight, places[i].right());
        leftBottom = std::max(leftBottom, places[i].bottom());
    }
    for (const QRect& a : places)
        for (const QRect& b : places)
            if (a.left() == b.left() && b.top() > a.bottom() &&
                (gap < 0 || b.top() - a.bottom() - 1 < gap))
                gap = b.top() - a.bottom() - 1;
    if (gap < 0)
        gap = 0;
    std::sort(moved.begin(), moved.end(),
              [&](std::size_t a, std::size_t b) { return places[a].top() < places[b].top(); });
    int top = leftBottom + 1 + gap;
    for (std::size_t i : moved) {
        places[i].moveTopLeft(QPoint(left, top));
        top = places[i].bottom() + 1 + gap;
    }
    return places;
}

// The size that holds the places, with the form's margin round them.
QSize sizeHolding(const std::vector<QRect>& places)
{
    if (places.empty())
        return {};
    int left = places.front().left(), top = places.front().top();
    int right = places.front().right(), bottom = places.front().bottom();
    for (const QRect& place : places) {
        left = std::min(left, place.left());
        top = std::min(top, place.top());
        right = std::max(right, place.right());
        bottom = std::max(bottom, place.bottom());
    }
    return {right + 1 + left, bottom + 1 + top};
}

} // namespace

QSize arrangePadWindow(QWidget& window, PadLayout layout)
{
    const std::vector<Group> groups = groupsOf(window);
    const std::vector<QRect> places = placesIn(groups, layout);
    for (std::size_t i = 0; i < groups.size(); ++i)
        groups[i].widget->setGeometry(places[i]);
    return sizeHolding(places);
}

QSize padWindowSize(const QWidget& window, PadLayout layout)
{
    return sizeHolding(placesIn(groupsOf(window), layout));
}

int narrowestGroup(const QWidget& window)
{
    const std::vector<Group> groups = groupsOf(window);
    if (groups.empty())
        return window.width();
    int narrowest = groups.front().formPlace.width();
    int margin = groups.front().formPlace.left();
    for (const Group& group : groups) {
        narrowest = std::min(narrowest, group.formPlace.width());
        margin = std::min(margin, group.formPlace.left());
    }
    return margin + narrowest + margin + window.style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}
