// SPDX-License-Identifier: MIT
#pragma once

#include "kind_panel.h"

// The buttons and the fields of a kind that has no drawing of its own, by the names its row
// gives them: a byte as a bar, a wider field as its number; with a note under them when one is
// given.
class FieldsPanel : public KindPanel
{
    Q_OBJECT
public:
    FieldsPanel(const QString& title, const QString& note, QWidget* parent = nullptr);
    QString note() const { return m_note; }
    QStringList texts() const override;

protected:
    void paintParts(QPainter& painter) override;

private:
    QString m_note;
};
