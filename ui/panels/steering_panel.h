// SPDX-License-Identifier: MIT
#pragma once

#include "kind_panel.h"

// "Kormány": a steering controller's twist on a gauge, its I, II and L inputs as bars, and its
// buttons.
class SteeringPanel : public KindPanel
{
    Q_OBJECT
public:
    explicit SteeringPanel(QWidget* parent = nullptr);
    QStringList texts() const override;

protected:
    void paintParts(QPainter& painter) override;
};
