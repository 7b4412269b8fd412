// SPDX-License-Identifier: MIT
#include "controller_panel.h"

#include "changed_text.h"
#include "panel_part.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSignalBlocker>

void ControllerPanel::findParts()
{
    m_kind = panelPart<QLineEdit>(this, "kindBox");
    m_adapter = panelPart<QLineEdit>(this, "adapterBox");
    m_mode = panelPart<QComboBox>(this, "modeBox");
    m_lock = panelPart<QCheckBox>(this, "analogLockBox");
    m_pressure = panelPart<QCheckBox>(this, "pressureMeasuringBox");
    // The mode's list holds digital first, then analog.
    connect(m_mode, &QComboBox::activated, this,
            [this](int index) { emit analogChosen(index != 0); });
    connect(m_lock, &QCheckBox::clicked, this, &ControllerPanel::lockClicked);
    connect(m_pressure, &QCheckBox::clicked, this, &ControllerPanel::pressureClicked);
}

void ControllerPanel::setKind(const QString& text)
{
    setChangedText(m_kind, text);
}

void ControllerPanel::setAdapter(const QString& text)
{
    setChangedText(m_adapter, text);
}

void ControllerPanel::setSettings(const ControllerSettingsShown& s)
{
    const QSignalBlocker blockMode(m_mode);
    const QSignalBlocker blockLock(m_lock);
    const QSignalBlocker blockPressure(m_pressure);
    m_mode->setCurrentIndex(s.analog ? 1 : 0);
    m_lock->setChecked(s.locked);
    m_pressure->setChecked(s.pressure);
    m_mode->setEnabled(s.modeEnabled);
    m_lock->setEnabled(s.lockEnabled);
    m_pressure->setEnabled(s.pressureEnabled);
    m_mode->setToolTip(s.modeTip);
    m_lock->setToolTip(s.modeTip);
    m_pressure->setToolTip(s.pressureTip);
}
