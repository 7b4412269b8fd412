// SPDX-License-Identifier: MIT
#include "controller_panel.h"

#include "adapter_protocol.h"
#include "changed_text.h"
#include "panel_part.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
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
    m_slotLabel = panelPart<QLabel>(this, "slotLabel");
    m_slot = panelPart<QComboBox>(this, "slotBox");
    for (int slot = 0; slot < kSlotCount; ++slot)
        m_slot->addItem(slotText(slot, false));
    connect(m_slot, &QComboBox::activated, this, &ControllerPanel::slotChosen);
    setSlots(false, 0, 0);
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

QString ControllerPanel::slotText(int slot, bool holding)
{
    const QChar letter(u'A' + slot);
    return holding ? QString(letter) : QStringLiteral("%1 (üres)").arg(letter);
}

void ControllerPanel::setSlots(bool shown, std::uint8_t holding, int chosen)
{
    // Given again with every slot's poll, four a tick: the box is touched only when it changes.
    if (m_slotsSet && shown == m_slotsShown && holding == m_holding && chosen == m_chosen)
        return;
    m_slotsSet = true;
    m_slotsShown = shown;
    m_holding = holding;
    m_chosen = chosen;
    const QSignalBlocker block(m_slot);
    for (int slot = 0; slot < m_slot->count(); ++slot)
        m_slot->setItemText(slot, slotText(slot, (holding >> slot) & 1U));
    m_slot->setCurrentIndex(chosen);
    m_slotLabel->setVisible(shown);
    m_slot->setVisible(shown);
}
