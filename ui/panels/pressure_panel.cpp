// SPDX-License-Identifier: MIT
#include "pressure_panel.h"

#include "changed_text.h"
#include "panel_part.h"
#include "pressure_bar.h"

#include <QPushButton>

namespace
{

// The bars' names in the form, in the order the pad sends the pressures.
constexpr const char* kBarNames[kPressureCount] = {
    "rightPressureBar",    "leftPressureBar",   "upPressureBar",    "downPressureBar",
    "trianglePressureBar", "circlePressureBar", "crossPressureBar", "squarePressureBar",
    "l1PressureBar",       "r1PressureBar",     "l2PressureBar",    "r2PressureBar",
};

} // namespace

void PressurePanel::findParts()
{
    for (std::size_t i = 0; i < m_bars.size(); ++i) {
        m_bars[i] = panelPart<PressureBar>(this, kBarNames[i]);
        m_bars[i]->setToolTip(QString::fromUtf8(buttonRow(pressureRows()[i].button).description));
    }
    m_reason = panelPart<QLabel>(this, "pressureReasonLabel");
    connect(panelPart<QPushButton>(this, "pressureResetButton"), &QPushButton::clicked, this,
            &PressurePanel::resetClicked);
}

void PressurePanel::setPressures(const std::array<std::uint8_t, kPressureCount>& pressures)
{
    for (std::size_t i = 0; i < m_bars.size(); ++i)
        m_bars[i]->setValue(pressures[i]);
}

void PressurePanel::setRanges(const PressureRanges& ranges)
{
    for (std::size_t i = 0; i < m_bars.size(); ++i) {
        const PressureRange& range = ranges[int(i)];
        m_bars[i]->setLowest(range.lowest);
        m_bars[i]->setHighest(range.highest);
        m_bars[i]->setBandsSeen(range.bandsSeen);
    }
}

void PressurePanel::setReason(const QString& reason)
{
    setChangedText(m_reason, reason);
    for (PressureBar* bar : m_bars)
        bar->setEnabled(reason.isEmpty());
}

QString PressurePanel::reason() const
{
    return m_reason->text();
}
