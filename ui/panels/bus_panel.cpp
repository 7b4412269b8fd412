// SPDX-License-Identifier: MIT
#include "bus_panel.h"

#include "capture_button.h"
#include "changed_text.h"
#include "panel_part.h"

#include <QPushButton>

void BusPanel::findParts()
{
    constexpr const char* kNames[] = {"exchangesBox", "noAckBox",   "allFFBox",
                                      "bad5ABox",     "padGoneBox", "padBackBox"};
    for (std::size_t i = 0; i < m_boxes.size(); ++i)
        m_boxes[i] = panelPart<QLineEdit>(this, kNames[i]);
    auto* reset = panelPart<QPushButton>(this, "counterResetButton");
    connect(reset, &QPushButton::clicked, this, &BusPanel::resetClicked);
    // The bus capture, beside the counters it explains.
    m_capture = new CaptureButton(this);
    m_capture->setObjectName(QStringLiteral("captureButton"));
    m_capture->setGeometry(88, 134, 75, 25);
    setTabOrder(reset, m_capture);
    connect(m_capture, &CaptureButton::captureRequested, this, &BusPanel::captureRequested);
}

void BusPanel::setCapturing(bool capturing)
{
    m_capture->setRecording(capturing);
}

void BusPanel::setCounters(const BusCounters& c)
{
    const std::uint32_t counts[] = {c.exchanges, c.noAck, c.allFF, c.bad5A, c.padGone, c.padBack};
    for (std::size_t i = 0; i < m_boxes.size(); ++i)
        setChangedText(m_boxes[i], QString::number(counts[i]));
}
