// SPDX-License-Identifier: MIT
#pragma once

#include <QGroupBox>
#include <QString>

class QCheckBox;
class QComboBox;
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

signals:
    void analogChosen(bool analog);
    void lockClicked(bool on);
    void pressureClicked(bool on);

private:
    QLineEdit* m_kind = nullptr;
    QLineEdit* m_adapter = nullptr;
    QComboBox* m_mode = nullptr;
    QCheckBox* m_lock = nullptr;
    QCheckBox* m_pressure = nullptr;
};
