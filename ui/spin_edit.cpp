// SPDX-License-Identifier: MIT
#include "spin_edit.h"

#include <QLineEdit>

#include <algorithm>

SpinEdit::SpinEdit(QWidget* parent) : QSpinBox(parent)
{
    // QSpinBox reports no text that is out of range or half typed ("5" on the way to 50), and
    // its editor keeps quiet when a value is set or stepped: both are needed, said once.
    auto report = [this](const QString& text) {
        if (text == m_reported)
            return;
        m_reported = text;
        emit changed(text);
    };
    connect(lineEdit(), &QLineEdit::textChanged, this, report);
    connect(this, &QSpinBox::textChanged, this, report);
}

QValidator::State SpinEdit::validate(QString& input, int&) const
{
    const QString text = input.trimmed();
    if (text.isEmpty() || text == QLatin1String("-") || text == QLatin1String("+"))
        return QValidator::Intermediate;
    bool isNumber = false;
    const int typed = locale().toInt(text, &isNumber);
    if (!isNumber)
        return QValidator::Invalid;
    return typed >= minimum() && typed <= maximum() ? QValidator::Acceptable
                                                    : QValidator::Intermediate;
}

void SpinEdit::fixup(QString& input) const
{
    bool isNumber = false;
    const int typed = locale().toInt(input.trimmed(), &isNumber);
    if (isNumber)
        input = locale().toString(std::clamp(typed, minimum(), maximum()));
}
