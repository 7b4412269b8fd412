// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>

// One painted widget of the form's size, shown inside a host with a margin, as a window holds
// it; picture() is what it paints, in a format whose pixels compare as plain RGB.
template <typename Widget> struct WidgetScene {
    QWidget host;
    Widget* widget;
    explicit WidgetScene(QSize size)
    {
        host.resize(size + QSize(20, 20));
        widget = new Widget(&host);
        widget->setGeometry(QRect(QPoint(10, 10), size));
        host.show();
    }
    QImage picture() const
    {
        return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
};
