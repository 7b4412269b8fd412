// SPDX-License-Identifier: MIT
#pragma once

#include "adapter_protocol.h"
#include "pressure_ranges.h"

#include <QGroupBox>
#include <QString>

#include <array>
#include <cstdint>

class PressureBar;
class QLabel;

// "Nyomás": the 12 pressures, each with its lightest and hardest press and the bands it has been
// read in, greyed out with the reason while the answers carry none.
class PressurePanel : public QGroupBox
{
    Q_OBJECT
public:
    using QGroupBox::QGroupBox;
    void findParts();

    void setPressures(const std::array<std::uint8_t, kPressureCount>& pressures);
    void setRanges(const PressureRanges& ranges);
    // Empty while the pressures are live.
    void setReason(const QString& reason);
    QString reason() const;
    // In the order the pad sends their pressures.
    PressureBar* bar(PressureButton button) const { return m_bars[std::size_t(button)]; }

signals:
    void resetClicked();

private:
    std::array<PressureBar*, kPressureCount> m_bars{};
    QLabel* m_reason = nullptr;
};
