// SPDX-License-Identifier: MIT
#include "computer_icon.h"

#include <QPainter>
#include <QVector>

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

// A raised box: light top-left edge, dark bottom-right edge, black frame.
void bevel(QPainter& p, int x, int y, int w, int h)
{
    p.fillRect(x, y, w, h, kBlack);
    p.fillRect(x + 1, y + 1, w - 2, h - 2, kLightGrey);
    p.fillRect(x + 1, y + 1, w - 2, 1, kWhite);
    p.fillRect(x + 1, y + 1, 1, h - 2, kWhite);
    p.fillRect(x + 1, y + h - 2, w - 2, 1, kDarkGrey);
    p.fillRect(x + w - 2, y + 1, 1, h - 2, kDarkGrey);
}

} // namespace

QImage drawComputerIcon(int size)
{
    QImage canvas(size, size, QImage::Format_ARGB32);
    canvas.fill(Qt::transparent);
    {
        QPainter p(&canvas);
        p.setRenderHint(QPainter::Antialiasing, false);
        // The drawing is laid out on the 32 x 32 grid; larger icons are the same cells, bigger.
        p.scale(size / 32.0, size / 32.0);

        // Monitor with its screen.
        bevel(p, 5, 1, 22, 17);
        p.fillRect(8, 4, 16, 11, kBlack);
        p.fillRect(9, 5, 14, 9, kNavy);
        p.fillRect(10, 6, 6, 1, kCyan);
        p.fillRect(10, 8, 9, 1, kTeal);
        p.fillRect(10, 10, 4, 1, kTeal);
        p.fillRect(10, 12, 1, 1, kWhite);
        // Neck.
        p.fillRect(13, 18, 6, 2, kDarkGrey);
        p.fillRect(13, 18, 6, 1, kBlack);

        // System unit under the monitor: drive slot and power light.
        bevel(p, 2, 20, 28, 6);
        p.fillRect(17, 22, 9, 1, kBlack);
        p.fillRect(17, 23, 9, 1, kWhite);
        p.fillRect(5, 22, 2, 2, kGreen);
        p.fillRect(8, 22, 2, 2, kDarkGreen);

        // Keyboard in front, with rows of keys.
        bevel(p, 1, 27, 30, 5);
        for (int x = 3; x < 29; x += 2) {
            p.fillRect(x, 28, 1, 1, kDarkGrey);
            p.fillRect(x + 1, 29, 1, 1, kDarkGrey);
        }
        p.fillRect(9, 30, 14, 1, kDarkGrey);
    }
    return canvas.convertToFormat(QImage::Format_Indexed8, kIconColors,
                                  Qt::ThresholdDither | Qt::AvoidDither);
}
