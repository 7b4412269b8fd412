// SPDX-License-Identifier: MIT
#pragma once

#include "pressure_band.h"

#include <QString>
#include <QWidget>

// A passive painted pressure gauge for one button: a bar from 0 to 255 coloured by its band, the
// lightest and hardest press as marks on it, and, to its right, the value, the lightest and the
// hardest press as numbers and the three bands as cells, filled for each band read since the
// last reset. A setter stores and schedules a repaint only when its value changes; greyed out
// (disabled), everything paints grey.
class PressureBar : public QWidget
{
    Q_OBJECT
public:
    // A lightest or hardest press that has not been read yet.
    static constexpr int kNone = -1;
    // The numbers' and cells' columns, right of the bar.
    static constexpr int kNumberWidth = 28;
    static constexpr int kCellSize = 14;
    static constexpr int kCellGap = 2;
    static constexpr int kTextsWidth = 3 * kNumberWidth + 3 * (kCellSize + kCellGap) + kCellGap;

    explicit PressureBar(QWidget* parent = nullptr);

    int value() const { return m_value; }
    void setValue(int value);
    int lowest() const { return m_lowest; }
    void setLowest(int lowest);
    int highest() const { return m_highest; }
    void setHighest(int highest);
    // bandBit() of each band read since the last reset.
    std::uint8_t bandsSeen() const { return m_bandsSeen; }
    void setBandsSeen(std::uint8_t bands);

    PressureBand band() const { return pressureBand(std::uint8_t(m_value)); }
    // The texts it paints, so that what is shown can be checked without reading pixels.
    QString valueText() const { return QString::number(m_value); }
    QString lowestText() const { return numberText(m_lowest); }
    QString highestText() const { return numberText(m_highest); }

    // The bar's box, its frame included, and where a value lies along it.
    QRect barRect() const;
    int xOf(int value) const;

    static QColor bandColor(PressureBand band);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    static QString numberText(int value);
    bool store(int& field, int value);

    int m_value = 0;
    int m_lowest = kNone;
    int m_highest = kNone;
    std::uint8_t m_bandsSeen = 0;
};
