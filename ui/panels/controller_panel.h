// SPDX-License-Identifier: MIT
#pragma once

#include <QGroupBox>
#include <QString>

#include <cstdint>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

// The settings as the pad window decided to show them: what is set, what can be changed, and
// why not where it cannot.
struct ControllerSettingsShown {
    bool analog = true;
    bool locked = false;
    bool pressure = false;
    bool modeEnabled = false;
    bool lockEnabled = false;
    bool pressureEnabled = false;
    QString modeTip;     // for the mode and the lock
    QString pressureTip; // for pressure measuring
};

// "Kontroller": the pad's kind, the adapter, and the mode, lock and pressure settings. It shows
// what it is given; a click on a setting is passed on as it came, and the box goes on showing
// what it was given until it is given something else.
class ControllerPanel : public QGroupBox
{
    Q_OBJECT
public:
    using QGroupBox::QGroupBox;
    // Once the form has made the panel's parts.
    void findParts();

    void setKind(const QString& text);
    void setAdapter(const QString& text);
    void setSettings(const ControllerSettingsShown& settings);
    // A multitap's slots, A to D: bit n of holding marks slot n as holding a pad. Hidden while
    // shown is false (no multitap answers, or the adapter cannot reach its slots).
    void setSlots(bool shown, std::uint8_t holding, int chosen);
    bool slotsShown() const { return m_slotsShown; }
    std::uint8_t slotsHolding() const { return m_holding; }
    int chosenSlot() const { return m_chosen; }
    static QString slotText(int slot, bool holding);

signals:
    void analogChosen(bool analog);
    void lockClicked(bool on);
    void pressureClicked(bool on);
    void slotChosen(int slot);

private:
    QLineEdit* m_kind = nullptr;
    QLineEdit* m_adapter = nullptr;
    QComboBox* m_mode = nullptr;
    QCheckBox* m_lock = nullptr;
    QCheckBox* m_pressure = nullptr;
    QLabel* m_slotLabel = nullptr;
    QComboBox* m_slot = nullptr;
    bool m_slotsSet = false; // the box has been given its slots once
    bool m_slotsShown = false;
    std::uint8_t m_holding = 0;
    int m_chosen = 0;
};
