// SPDX-License-Identifier: MIT
#include "scroll_fit.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace
{

const QString kAreaName = QStringLiteral("ScrollFitArea");
const QString kContentsName = QStringLiteral("ScrollFitContents");

QScrollArea* areaOf(QWidget* window)
{
    return window->findChild<QScrollArea*>(kAreaName, Qt::FindDirectChildrenOnly);
}

QScrollArea* wrapContents(QWidget* window)
{
    auto* contents = new QWidget;
    contents->setObjectName(kContentsName);
    const QObjectList children = window->children();
    for (QObject* child : children) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (!widget || widget->isWindow())
            continue;
        // A new parent hides a widget; one the form shows must show again with the window.
        const bool hidden = widget->isHidden();
        const QRect place = widget->geometry();
        widget->setParent(contents);
        widget->setGeometry(place);
        widget->setVisible(!hidden);
    }
    auto* area = new QScrollArea(window);
    area->setObjectName(kAreaName);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidget(contents);
    // The contents' own background, as the window painted it.
    area->setBackgroundRole(window->backgroundRole());
    area->show();
    return area;
}

} // namespace

QSize scrolledSize(const QSize& contents, const QSize& room, int barBreadth)
{
    bool across = contents.width() > room.width();
    bool down = contents.height() > room.height();
    // A bar along one side narrows the other, which may then need its own.
    for (int pass = 0; pass < 2; ++pass) {
        across = across || (down && contents.width() + barBreadth > room.width());
        down = down || (across && contents.height() + barBreadth > room.height());
    }
    const int width = std::min(contents.width() + (down ? barBreadth : 0), room.width());
    const int height = std::min(contents.height() + (across ? barBreadth : 0), room.height());
    return {width, height};
}

QSize sizeWithin(const QWidget* window, const QSize& contents, const QSize& room)
{
    return scrolledSize(contents, room, window->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
}

bool fitWithin(QWidget* window, const QSize& contents, const QSize& room)
{
    QScrollArea* area = areaOf(window);
    const bool fits = contents.width() <= room.width() && contents.height() <= room.height();
    if (fits && !area) {
        window->setFixedSize(contents);
        return false;
    }
    if (!area)
        area = wrapContents(window);
    area->widget()->setFixedSize(contents);
    const QSize size = sizeWithin(window, contents, room);
    window->setFixedSize(size);
    area->setGeometry(QRect(QPoint(0, 0), size));
    return !fits;
}

QWidget* contentsOf(QWidget* window)
{
    QScrollArea* area = areaOf(window);
    return area ? area->widget() : window;
}
