// SPDX-License-Identifier: MIT
#pragma once

#include <QSpinBox>

// An integer spin edit that lets any whole number be typed, also one outside its range, so that
// the text can be read at every keystroke; when editing ends, the box shows the value kept
// between the minimum and the maximum.
class SpinEdit : public QSpinBox
{
    Q_OBJECT
public:
    explicit SpinEdit(QWidget* parent = nullptr);

    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;

signals:
    // The text changed: a keystroke, an arrow step or a value set.
    void changed(const QString& text);

private:
    QString m_reported;
};
