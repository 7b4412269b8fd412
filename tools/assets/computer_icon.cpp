// SPDX-License-Identifier: MIT
#include "computer_icon.h"

#include <QPainter>
#include <QVector>

namespace
{

// The classic 16-colour set, with bright magenta, which the drawing does not use, given up for
// the transparent surround.
const QVector<QRgb> iconColors = {
    qRgba(0, 0, 0, 0),   qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),
    qRgb(128, 128, 0),   qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128),
    qRgb(192, 192, 192), qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),
    qRgb(255, 255, 0),   qRgb(0, 0, 255),     qRgb(0, 255, 255), qRgb(255, 255, 255),
};

const QColor black(0, 0, 0);
const QColor darkGrey(128, 128, 128);
const QColor lightGrey(192, 192, 192);
const QColor white(255, 255, 255);
const QColor navy(0, 0, 128);
const QColor teal(0, 128, 128);
const QColor cyan(0, 255, 255);
const QColor green(0, 255, 0);
const QColor darkGreen(0, 128, 0);

// A raised box: light top-left edge, dark bottom-right edge, black frame.
void bevel(QPainter& p, int x, int y, int w, int h)
{
    p.fillRect(x, y, w, h, black);
    p.fillRect(x + 1, y + 1, w - 2, h - 2, lightGrey);
    p.fillRect(x + 1, y + 1, w - 2, 1, white);
    p.fillRect(x + 1, y + 1, 1, h - 2, white);
    p.fillRect(x + 1, y + h - 2, w - 2, 1, darkGrey);
    p.fillRect(x + w - 2, y + 1, 1, h - 2, darkGrey);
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
        p.fillRect(8, 4, 16, 11, black);
        p.fillRect(9, 5, 14, 9, navy);
        p.fillRect(10, 6, 6, 1, cyan);
        p.fillRect(10, 8, 9, 1, teal);
        p.fillRect(10, 10, 4, 1, teal);
        p.fillRect(10, 12, 1, 1, white);
        // Neck.
        p.fillRect(13, 18, 6, 2, darkGrey);
        p.fillRect(13, 18, 6, 1, black);

        // System unit under the monitor: drive slot and power light.
        bevel(p, 2, 20, 28, 6);
        p.fillRect(17, 22, 9, 1, black);
        p.fillRect(17, 23, 9, 1, white);
        p.fillRect(5, 22, 2, 2, green);
        p.fillRect(8, 22, 2, 2, darkGreen);

        // Keyboard in front, with rows of keys.
        bevel(p, 1, 27, 30, 5);
        for (int x = 3; x < 29; x += 2) {
            p.fillRect(x, 28, 1, 1, darkGrey);
            p.fillRect(x + 1, 29, 1, 1, darkGrey);
        }
        p.fillRect(9, 30, 14, 1, darkGrey);
    }
    return canvas.convertToFormat(QImage::Format_Indexed8, iconColors,
                                  Qt::ThresholdDither | Qt::AvoidDither);
}
