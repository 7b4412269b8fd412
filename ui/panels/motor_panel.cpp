// SPDX-License-Identifier: MIT
#include "motor_panel.h"

#include "changed_text.h"
#include "panel_part.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>

void MotorPanel::findParts()
{
    m_small = panelPart<QCheckBox>(this, "smallMotorBox");
    m_large = panelPart<QSlider>(this, "largeMotorSlider");
    m_largeValue = panelPart<QLabel>(this, "largeMotorValue");
    m_note = panelPart<QLabel>(this, "motorNoteLabel");
    connect(m_small, &QCheckBox::clicked, this, [this] { emit motorsChosen(chosen()); });
    connect(m_large, &QSlider::valueChanged, this, [this](int value) {
        setChangedText(m_largeValue, QString::number(value));
        emit motorsChosen(chosen());
    });
    connect(panelPart<QPushButton>(this, "motorStopButton"), &QPushButton::clicked, this,
            &MotorPanel::stopClicked);
}

MotorState MotorPanel::chosen() const
{
    return {m_small->isChecked(), std::uint8_t(m_large->value())};
}

void MotorPanel::setMotors(const MotorState& motors)
{
    const QSignalBlocker blockSmall(m_small);
    const QSignalBlocker blockLarge(m_large);
    m_small->setChecked(motors.small);
    if (!m_large->isSliderDown())
        m_large->setValue(motors.large);
    setChangedText(m_largeValue, QString::number(m_large->value()));
}

void MotorPanel::setNote(const QString& why, const QString& tip)
{
    setChangedText(m_note, why);
    m_note->setToolTip(tip);
}

QString MotorPanel::note() const
{
    return m_note->text();
}
