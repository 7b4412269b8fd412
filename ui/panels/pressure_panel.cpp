// SPDX-License-Identifier: MIT
#include "pressure_panel.h"

#include "changed_text.h"
#include "panel_part.h"
#include "pressure_bar.h"

#include <QPushButton>

#include <algorithm>

namespace
{

struct PressureRow {
    const char* bar;  // the bar's name in the form
    PadButton button; // the button the pressure belongs to
};

// In the order the pad sends them.
constexpr PressureRow kPressureRows[kPressureCount] = {
    {"rightPressureBar", PadButton::Right},
    {"leftPressureBar", PadButton::Left},
    {"upPressureBar", PadButton::Up},
    {"downPressureBar", PadButton::Down},
    {"trianglePressureBar", PadButton::Triangle},
    {"circlePressureBar", PadButton::Circle},
    {"crossPressureBar", PadButton::Cross},
    {"squarePressureBar", PadButton::Square},
    {"l1PressureBar", PadButton::L1},
    {"r1PressureBar", PadButton::R1},
    {"l2PressureBar", PadButton::L2},
    {"r2PressureBar", PadButton::R2},
};

const ButtonRow& rowOf(PadButton button)
{
    return *std::find_if(kButtonTable.begin(), kButtonTable.end(),
                         [button](const ButtonRow& row) { return row.button == button; });
}

} // namespace

void PressurePanel::findParts()
{
    for (std::size_t i = 0; i < m_bars.size(); ++i) {
        m_bars[i] = panelPart<PressureBar>(this, kPressureRows[i].bar);
        m_bars[i]->setToolTip(QString::fromUtf8(rowOf(kPressureRows[i].button).description));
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
