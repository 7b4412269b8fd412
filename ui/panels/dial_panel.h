// SPDX-License-Identifier: MIT
#pragma once

#include "kind_panel.h"

// "Tárcsa": a dial's count, its pointer at the count's lowest byte, the way it was turned, and
// the buttons.
class DialPanel : public KindPanel
{
    Q_OBJECT
public:
    explicit DialPanel(QWidget* parent = nullptr);
    QStringList texts() const override;

protected:
    void paintParts(QPainter& painter) override;
};
