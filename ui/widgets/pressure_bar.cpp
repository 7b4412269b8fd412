// SPDX-License-Identifier: MIT
#include "pressure_bar.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>

namespace
{
const char* const kCellLetters[] = {"L", "K", "E"}; // lágy, közepes, erős

QColor grey()
{
    return QColor(0xc0, 0xc0, 0xc0);
}
} // namespace

PressureBar::PressureBar(QWidget* parent) : QWidget(parent)
{
    // Everything is painted over: nothing of the parent needs drawing first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

bool PressureBar::store(int& field, int value)
{
    if (field == value)
        return false;
    field = value;
    update();
    return true;
}

void PressureBar::setValue(int value)
{
    store(m_value, std::clamp(value, 0, 255));
}

void PressureBar::setLowest(int lowest)
{
    store(m_lowest, lowest < 0 ? kNone : std::min(lowest, 255));
}

void PressureBar::setHighest(int highest)
{
    store(m_highest, highest < 0 ? kNone : std::min(highest, 255));
}

void PressureBar::setBandsSeen(std::uint8_t bands)
{
    if (bands == m_bandsSeen)
        return;
    m_bandsSeen = bands;
    update();
}

QString PressureBar::numberText(int value)
{
    return value == kNone ? QStringLiteral("–") : QString::number(value);
}

QRect PressureBar::barRect() const
{
    return QRect(0, 0, std::max(width() - kTextsWidth, 3), height());
}

int PressureBar::xOf(int value) const
{
    const QRect bar = barRect();
    const int inner = bar.width() - 2;
    return bar.left() + 1 + (value * inner + 127) / 255;
}

QColor PressureBar::bandColor(PressureBand band)
{
    switch (band) {
    case PressureBand::Released:
        return QColor(Qt::white);
    case PressureBand::Soft:
        return QColor(0x4c, 0xaf, 0x50);
    case PressureBand::Medium:
        return QColor(0xff, 0x98, 0x00);
    case PressureBand::Hard:
        return QColor(0xe5, 0x39, 0x35);
    }
    return QColor(Qt::white);
}

void PressureBar::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        update();
}

void PressureBar::paintEvent(QPaintEvent*)
{
    const bool on = isEnabled();
    QPainter p(this);
    p.fillRect(rect(), palette().window());

    const QRect bar = barRect();
    const QColor frame = on ? QColor(Qt::black) : grey();
    p.fillRect(bar, frame);
    p.fillRect(bar.adjusted(1, 1, -1, -1), on ? QColor(Qt::white) : palette().window().color());
    const int filledTo = xOf(m_value);
    if (filledTo > bar.left() + 1)
        p.fillRect(
            QRect(QPoint(bar.left() + 1, bar.top() + 1), QPoint(filledTo - 1, bar.bottom() - 1)),
            on ? bandColor(band()) : grey());

    // The marks sit on the last pixel of the bar a value fills, two pixels wide, so that a
    // hardest press of 255 stays inside the frame.
    const QColor markColor = on ? QColor(0x1a, 0x23, 0x7e) : grey().darker(130);
    for (int mark : {m_lowest, m_highest}) {
        if (mark == kNone)
            continue;
        const int x = std::clamp(xOf(mark) - 2, bar.left() + 1, bar.right() - 2);
        p.fillRect(QRect(x, bar.top() + 1, 2, bar.height() - 2), markColor);
    }

    const QColor text = on ? palette().windowText().color() : grey().darker(150);
    p.setPen(text);
    int x = bar.right() + 1;
    for (const QString& number : {valueText(), lowestText(), highestText()}) {
        p.drawText(QRect(x, 0, kNumberWidth, height()), Qt::AlignRight | Qt::AlignVCenter, number);
        x += kNumberWidth;
    }
    x += kCellGap;
    const int top = (height() - kCellSize) / 2;
    for (int i = 0; i < 3; ++i) {
        const auto cellBand = PressureBand(i + 1);
        const QRect cell(x, top, kCellSize, kCellSize);
        const bool seen = m_bandsSeen & bandBit(cellBand);
        p.fillRect(cell, frame);
        p.fillRect(cell.adjusted(1, 1, -1, -1),
                   seen ? (on ? bandColor(cellBand) : grey()) : palette().base().color());
        // The band the value is in now gets a second frame line.
        if (on && band() == cellBand) {
            p.setPen(frame);
            p.drawRect(cell.adjusted(1, 1, -2, -2));
            p.setPen(text);
        }
        p.drawText(cell, Qt::AlignCenter, QLatin1String(kCellLetters[i]));
        x += kCellSize + kCellGap;
    }
}
