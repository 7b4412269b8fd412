// SPDX-License-Identifier: MIT
#include "bus_panel.h"

#include "changed_text.h"
#include "panel_part.h"

#include <QPushButton>

void BusPanel::findParts()
{
    constexpr const char* kNames[] = {"exchangesBox", "noAckBox",   "allFFBox",
                                      "bad5ABox",     "padGoneBox", "padBackBox"};
    for (std::size_t i = 0; i < m_boxes.size(); ++i)
        m_boxes[i] = panelPart<QLineEdit>(this, kNames[i]);
    connect(panelPart<QPushButton>(this, "counterResetButton"), &QPushButton::clicked, this,
            &BusPanel::resetClicked);
}

void BusPanel::setCounters(const BusCounters& c)
{
    const std::uint32_t counts[] = {c.exchanges, c.noAck, c.allFF, c.bad5A, c.padGone, c.padBack};
    for (std::size_t i = 0; i < m_boxes.size(); ++i)
        setChangedText(m_boxes[i], QString::number(counts[i]));
}
