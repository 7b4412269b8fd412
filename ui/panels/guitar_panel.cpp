// SPDX-License-Identifier: MIT
#include "guitar_panel.h"

#include "panel_drawing.h"

#include <QPainter>

namespace
{
const QString kFrets = QStringLiteral("Bundok:");
const QString kStrum = QStringLiteral("Pengetés:");
const QString kWhammy = QStringLiteral("Tremolókar:");
const QString kTilt = QStringLiteral("Döntés:");
const QString kOthers = QStringLiteral("Egyéb:");

struct Fret {
    const char* name;
    QColor colour;
};
const Fret kFretColours[] = {
    {"green", QColor(0, 160, 0)}, {"red", QColor(210, 0, 0)},      {"yellow", QColor(230, 200, 0)},
    {"blue", QColor(0, 80, 220)}, {"orange", QColor(240, 130, 0)},
};
} // namespace

GuitarPanel::GuitarPanel(QWidget* parent) : KindPanel(QStringLiteral("Gitár"), parent) {}

QStringList GuitarPanel::texts() const
{
    return {title(), kFrets, kStrum, kWhammy, kTilt, kOthers};
}

void GuitarPanel::paintParts(QPainter& painter)
{
    const QRect a = area();
    const int labels = 84;
    const int left = a.left() + labels;
    painter.setPen(Qt::black);
    drawText(painter, QRect(a.left(), a.top() + 20, labels, 18), kFrets);
    for (std::size_t i = 0; i < std::size(kFretColours); ++i) {
        const Fret& fret = kFretColours[i];
        const QRect place(left + int(i) * 62, a.top(), 56, 56);
        const bool held = shownHeld(fret.name);
        painter.setPen(QPen(fret.colour, 3));
        painter.setBrush(held ? fret.colour : QColor(Qt::white));
        painter.drawRoundedRect(place, 6, 6);
        painter.setPen(held ? Qt::white : Qt::black);
        painter.drawText(place, Qt::AlignCenter, QString::fromLatin1(fret.name));
    }
    painter.setPen(Qt::black);
    int top = a.top() + 76;
    drawText(painter, QRect(a.left(), top, labels, 22), kStrum);
    drawButton(painter, QRect(left, top, 90, 22), QStringLiteral("strum-up"),
               shownHeld("strum-up"));
    drawButton(painter, QRect(left + 96, top, 90, 22), QStringLiteral("strum-down"),
               shownHeld("strum-down"));
    top += 34;
    drawText(painter, QRect(a.left(), top, labels, 18), kWhammy);
    drawBar(painter, QRect(left, top, a.right() - left, 18), shownField("whammy"), 255);
    top += 30;
    drawText(painter, QRect(a.left(), top, labels, 22), kTilt);
    drawButton(painter, QRect(left, top, 64, 22), QStringLiteral("tilt"), shownHeld("tilt"));
    top += 34;
    drawText(painter, QRect(a.left(), top, labels, 22), kOthers);
    drawButton(painter, QRect(left, top, 64, 22), QStringLiteral("star"), shownHeld("star"));
    drawButton(painter, QRect(left + 70, top, 64, 22), QStringLiteral("start"), shownHeld("start"));
    drawButton(painter, QRect(left + 140, top, 64, 22), QStringLiteral("guitar"),
               shownHeld("guitar"));
}
