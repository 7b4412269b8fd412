// SPDX-License-Identifier: MIT
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QString>

// A box that is given its text again at every answer is laid out and drawn again only when the
// text changes: QLineEdit::setText shapes and repaints even the text it already shows.
inline void setChangedText(QLineEdit* box, const QString& text)
{
    if (box->text() != text)
        box->setText(text);
}

inline void setChangedText(QLabel* label, const QString& text)
{
    if (label->text() != text)
        label->setText(text);
}
