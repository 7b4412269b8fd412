// SPDX-License-Identifier: MIT
#pragma once

#include "tcolor.h"

#include <QHash>
#include <QImage>
#include <QWidget>

// A passive painted indicator: a setter stores the fill, paintEvent reads it. Solid fill, 1-pixel
// black outline drawn inside the widget's box.
class Shape : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(ShapeType shape READ shape WRITE setShape)
public:
    enum ShapeType { stRectangle, stRoundRect, stCircle, stDiamond };
    Q_ENUM(ShapeType)

    explicit Shape(QWidget* parent = nullptr);

    ShapeType shape() const { return m_shape; }
    void setShape(ShapeType shape);

    TColor brushColor() const { return m_brush; }
    // Stores the fill and schedules the regular repaint.
    void setBrushColor(TColor color);
    // Stores the fill and, when it paints differently from the fill before, draws the shape
    // before returning.
    void repaintWith(TColor color);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QImage draw(TColor color) const;

    ShapeType m_shape = stRectangle;
    TColor m_brush = clWhite;
    QHash<TColor, QImage> m_pictures; // the drawn shape, by fill; cleared when size or kind changes
};
