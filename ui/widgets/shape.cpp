// SPDX-License-Identifier: MIT
#include "shape.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

// Pixels of one row that belong to the shape, first to last; empty when first > last.
struct Span {
    int first = 0;
    int last = -1;
    bool contains(int x) const { return x >= first && x <= last; }
};

// Whether the centre of pixel (x, y) lies in the shape. Testing pixel centres rather than
// letting the rasteriser decide keeps the shape symmetric in both directions and the outline
// exactly on the box's edge pixels wherever the shape touches the box.
bool covers(Shape::ShapeType type, int w, int h, int x, int y)
{
    const double px = x + 0.5;
    const double py = y + 0.5;
    constexpr double slack = 1e-9;
    switch (type) {
    case Shape::stRectangle:
        return true;
    case Shape::stRoundRect: {
        const double r = std::min(w, h) / 8.0;
        const double cx = std::clamp(px, r, w - r);
        const double cy = std::clamp(py, r, h - r);
        return (px - cx) * (px - cx) + (py - cy) * (py - cy) <= r * r + slack;
    }
    case Shape::stCircle: {
        const int d = std::min(w, h);
        const double r = d / 2.0;
        const double dx = px - ((w - d) / 2 + r);
        const double dy = py - ((h - d) / 2 + r);
        return dx * dx + dy * dy <= r * r + slack;
    }
    case Shape::stDiamond: {
        // Measured between pixel centres; an even side has a tip two pixels wide, so that the
        // corners reach the middle of every side of the box.
        const int halfW = (w - 1) / 2;
        const int halfH = (h - 1) / 2;
        const double ax = std::abs(x - (w - 1) / 2.0) - (w % 2 == 0 ? 0.5 : 0.0);
        const double ay = std::abs(y - (h - 1) / 2.0) - (h % 2 == 0 ? 0.5 : 0.0);
        return ax * halfH + ay * halfW <= double(halfW) * halfH + slack;
    }
    }
    return false;
}

std::vector<Span> rasterise(Shape::ShapeType type, int w, int h)
{
    std::vector<Span> rows(std::size_t(std::max(h, 0)));
    for (int y = 0; y < h; ++y) {
        Span& s = rows[std::size_t(y)];
        int x = 0;
        while (x < w && !covers(type, w, h, x, y))
            ++x;
        s.first = x;
        x = w - 1;
        while (x >= s.first && !covers(type, w, h, x, y))
            --x;
        s.last = x;
    }
    return rows;
}

void fillRun(QPainter& p, int y, int from, int to, const QColor& color)
{
    if (from <= to)
        p.fillRect(from, y, to - from + 1, 1, color);
}

} // namespace

Shape::Shape(QWidget* parent) : QWidget(parent) {}

void Shape::setShape(ShapeType shape)
{
    m_shape = shape;
    m_pictures.clear();
    update();
}

void Shape::setBrushColor(TColor color)
{
    m_brush = color;
    update();
}

void Shape::repaintWith(TColor color)
{
    // At rest most indicators get the fill they already have at every answer; drawing them
    // again would cost a poll at rest about as much as one where everything changes.
    const bool changes = toQColor(color) != toQColor(m_brush);
    m_brush = color;
    if (changes)
        repaint();
}

void Shape::resizeEvent(QResizeEvent* event)
{
    m_pictures.clear();
    QWidget::resizeEvent(event);
}

void Shape::paintEvent(QPaintEvent*)
{
    auto it = m_pictures.find(m_brush);
    if (it == m_pictures.end())
        it = m_pictures.insert(m_brush, draw(m_brush));
    QPainter(this).drawImage(0, 0, *it);
}

// A pixel of the shape is outline when a pixel next to it, left, right, above or below, is
// outside the shape: that gives a closed line one pixel wide. Drawn once per size and fill, as
// an indicator repaints at every answer.
QImage Shape::draw(TColor color) const
{
    const int w = width();
    const int h = height();
    QImage picture(std::max(w, 1), std::max(h, 1), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    const std::vector<Span> rows = rasterise(m_shape, w, h);
    const QColor fill = toQColor(color);
    const QColor line = toQColor(clBlack);
    const Span none;

    QPainter p(&picture);
    for (int y = 0; y < h; ++y) {
        const Span& row = rows[std::size_t(y)];
        if (row.first > row.last)
            continue;
        const Span& above = y > 0 ? rows[std::size_t(y - 1)] : none;
        const Span& below = y + 1 < h ? rows[std::size_t(y + 1)] : none;
        // Interior: inside this row's ends and covered by both neighbouring rows.
        int from = std::max({row.first + 1, above.first, below.first});
        int to = std::min({row.last - 1, above.last, below.last});
        if (from > to) {
            fillRun(p, y, row.first, row.last, line);
            continue;
        }
        fillRun(p, y, row.first, from - 1, line);
        fillRun(p, y, from, to, fill);
        fillRun(p, y, to + 1, row.last, line);
    }
    return picture;
}
