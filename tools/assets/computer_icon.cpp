// SPDX-License-Identifier: MIT
#include "computer_icon.h"

#include <QPainter>
#include <QVector>

#include <vector>

namespace
{

// The classic 16-colour set, with bright magenta, which the drawing does not use, given up for
// the transparent surround.
const QVector<QRgb> kIconColors = {
    qRgba(0, 0, 0, 0),   qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),
    qRgb(128, 128, 0),   qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128),
    qRgb(192, 192, 192), qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),
    qRgb(255, 255, 0),   qRgb(0, 0, 255),     qRgb(0, 255, 255), qRgb(255, 255, 255),
};

const QColor kBlack(0, 0, 0);
const QColor kDarkGrey(128, 128, 128);
const QColor kLightGrey(192, 192, 192);
const QColor kWhite(255, 255, 255);
const QColor kNavy(0, 0, 128);
const QColor kTeal(0, 128, 128);
const QColor kCyan(0, 255, 255);
const QColor kGreen(0, 255, 0);
const QColor kDarkGreen(0, 128, 0);

enum class Stroke {
    // A raised box: light top-left edge, dark bottom-right edge, black frame.
    Bevel,
    // A box too thin for a bevel: black frame, grey inside.
    Plain,
    Fill,
    // Single cells along the row, every second one, from x to x + w.
    Dots,
};

struct Step {
    Stroke stroke;
    int x, y, w, h;
    QColor colour = kBlack;
};

struct Grid {
    int cells;
    std::vector<Step> steps;
};

// The same computer on four grids: a cell of one is a pixel of the smallest icon drawn on it.
// Small grids leave out what a pixel cannot show (the keyboard at 16, the bevels of thin boxes).
const Grid kGrid16{16,
                   {
                       {Stroke::Bevel, 1, 0, 14, 11},
                       {Stroke::Fill, 3, 2, 10, 7, kBlack},
                       {Stroke::Fill, 4, 3, 8, 5, kNavy},
                       {Stroke::Fill, 5, 4, 4, 1, kCyan},
                       {Stroke::Fill, 5, 6, 5, 1, kTeal},
                       {Stroke::Fill, 6, 11, 4, 1, kDarkGrey},
                       {Stroke::Plain, 0, 12, 16, 4},
                       {Stroke::Fill, 2, 13, 2, 1, kGreen},
                       {Stroke::Fill, 8, 13, 6, 1, kBlack},
                   }};

const Grid kGrid24{24,
                   {
                       {Stroke::Bevel, 4, 0, 16, 13},
                       {Stroke::Fill, 6, 2, 12, 9, kBlack},
                       {Stroke::Fill, 7, 3, 10, 7, kNavy},
                       {Stroke::Fill, 8, 4, 5, 1, kCyan},
                       {Stroke::Fill, 8, 6, 7, 1, kTeal},
                       {Stroke::Fill, 8, 8, 1, 1, kWhite},
                       {Stroke::Fill, 10, 13, 4, 2, kDarkGrey},
                       {Stroke::Fill, 10, 13, 4, 1, kBlack},
                       {Stroke::Bevel, 1, 15, 22, 5},
                       {Stroke::Fill, 13, 17, 7, 1, kBlack},
                       {Stroke::Fill, 4, 17, 2, 1, kGreen},
                       {Stroke::Fill, 7, 17, 2, 1, kDarkGreen},
                       {Stroke::Plain, 0, 20, 24, 4},
                       {Stroke::Dots, 2, 21, 20, 1, kDarkGrey},
                       {Stroke::Fill, 7, 22, 10, 1, kDarkGrey},
                   }};

const Grid kGrid32{32,
                   {
                       // Monitor with its screen.
                       {Stroke::Bevel, 5, 1, 22, 17},
                       {Stroke::Fill, 8, 4, 16, 11, kBlack},
                       {Stroke::Fill, 9, 5, 14, 9, kNavy},
                       {Stroke::Fill, 10, 6, 6, 1, kCyan},
                       {Stroke::Fill, 10, 8, 9, 1, kTeal},
                       {Stroke::Fill, 10, 10, 4, 1, kTeal},
                       {Stroke::Fill, 10, 12, 1, 1, kWhite},
                       // Neck.
                       {Stroke::Fill, 13, 18, 6, 2, kDarkGrey},
                       {Stroke::Fill, 13, 18, 6, 1, kBlack},
                       // System unit under the monitor: drive slot and power light.
                       {Stroke::Bevel, 2, 20, 28, 6},
                       {Stroke::Fill, 17, 22, 9, 1, kBlack},
                       {Stroke::Fill, 17, 23, 9, 1, kWhite},
                       {Stroke::Fill, 5, 22, 2, 2, kGreen},
                       {Stroke::Fill, 8, 22, 2, 2, kDarkGreen},
                       // Keyboard in front, with rows of keys.
                       {Stroke::Bevel, 1, 27, 30, 5},
                       {Stroke::Dots, 3, 28, 25, 1, kDarkGrey},
                       {Stroke::Dots, 4, 29, 25, 1, kDarkGrey},
                       {Stroke::Fill, 9, 30, 14, 1, kDarkGrey},
                   }};

const Grid kGrid48{48,
                   {
                       {Stroke::Bevel, 8, 2, 32, 25},
                       {Stroke::Fill, 12, 6, 24, 16, kBlack},
                       {Stroke::Fill, 13, 7, 22, 14, kNavy},
                       {Stroke::Fill, 15, 9, 9, 2, kCyan},
                       {Stroke::Fill, 15, 12, 13, 2, kTeal},
                       {Stroke::Fill, 15, 15, 6, 2, kTeal},
                       {Stroke::Fill, 15, 18, 2, 2, kWhite},
                       {Stroke::Fill, 20, 27, 9, 3, kDarkGrey},
                       {Stroke::Fill, 20, 27, 9, 1, kBlack},
                       {Stroke::Bevel, 3, 30, 42, 9},
                       {Stroke::Fill, 26, 33, 14, 1, kBlack},
                       {Stroke::Fill, 26, 34, 14, 1, kWhite},
                       {Stroke::Fill, 7, 33, 3, 2, kGreen},
                       {Stroke::Fill, 12, 33, 3, 2, kDarkGreen},
                       {Stroke::Bevel, 1, 40, 46, 8},
                       {Stroke::Dots, 4, 42, 39, 1, kDarkGrey},
                       {Stroke::Dots, 5, 43, 39, 1, kDarkGrey},
                       {Stroke::Fill, 14, 45, 20, 1, kDarkGrey},
                   }};

// Each size and the grid it is drawn on: the grid's own size, or a whole multiple of it.
const Grid* gridFor(int size)
{
    switch (size) {
    case 16:
        return &kGrid16;
    case 24:
        return &kGrid24;
    case 48:
        return &kGrid48;
    case 32:
    case 64:
    case 128:
    case 256:
        return &kGrid32;
    default:
        return nullptr;
    }
}

void draw(QPainter& p, const Step& step)
{
    const int x = step.x, y = step.y, w = step.w, h = step.h;
    switch (step.stroke) {
    case Stroke::Bevel:
        p.fillRect(x, y, w, h, kBlack);
        p.fillRect(x + 1, y + 1, w - 2, h - 2, kLightGrey);
        p.fillRect(x + 1, y + 1, w - 2, 1, kWhite);
        p.fillRect(x + 1, y + 1, 1, h - 2, kWhite);
        p.fillRect(x + 1, y + h - 2, w - 2, 1, kDarkGrey);
        p.fillRect(x + w - 2, y + 1, 1, h - 2, kDarkGrey);
        break;
    case Stroke::Plain:
        p.fillRect(x, y, w, h, kBlack);
        p.fillRect(x + 1, y + 1, w - 2, h - 2, kLightGrey);
        break;
    case Stroke::Fill:
        p.fillRect(x, y, w, h, step.colour);
        break;
    case Stroke::Dots:
        for (int dot = x; dot < x + w; dot += 2)
            p.fillRect(dot, y, 1, h, step.colour);
        break;
    }
}

} // namespace

QList<int> computerIconSizes()
{
    return {16, 24, 32, 48, 64, 128, 256};
}

QImage drawComputerIcon(int size)
{
    const Grid* grid = gridFor(size);
    if (!grid)
        return {};
    QImage canvas(size, size, QImage::Format_ARGB32);
    canvas.fill(Qt::transparent);
    {
        QPainter p(&canvas);
        p.setRenderHint(QPainter::Antialiasing, false);
        const int cell = size / grid->cells;
        p.scale(cell, cell);
        for (const Step& step : grid->steps)
            draw(p, step);
    }
    return canvas.convertToFormat(QImage::Format_Indexed8, kIconColors,
                                  Qt::ThresholdDither | Qt::AvoidDither);
}
