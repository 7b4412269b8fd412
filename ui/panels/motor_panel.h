// SPDX-License-Identifier: MIT
#pragma once

#include "adapter_protocol.h"

#include <QGroupBox>
#include <QString>

class QCheckBox;
class QLabel;
class QSlider;

// "Motorok": the small motor's box, the large motor's slider with its value, "Stop", and the
// note when the motors are not as they were asked.
class MotorPanel : public QGroupBox
{
    Q_OBJECT
public:
    using QGroupBox::QGroupBox;
    void findParts();

    // The controls follow what they are given, except a slider the user is dragging.
    void setMotors(const MotorState& motors);
    // Empty for none; the tip says what was asked.
    void setNote(const QString& why, const QString& tip);
    QString note() const;

signals:
    // The small motor's box or the large motor's slider changed: both as the controls have them.
    void motorsChosen(MotorState motors);
    void stopClicked();

private:
    MotorState chosen() const;

    QCheckBox* m_small = nullptr;
    QSlider* m_large = nullptr;
    QLabel* m_largeValue = nullptr;
    QLabel* m_note = nullptr;
};
