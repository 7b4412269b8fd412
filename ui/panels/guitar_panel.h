// SPDX-License-Identifier: MIT
#pragma once

#include "kind_panel.h"

// "Gitár": the five frets in their colours, the strum bar up and down, the whammy bar, the tilt,
// star power and Start.
class GuitarPanel : public KindPanel
{
    Q_OBJECT
public:
    explicit GuitarPanel(QWidget* parent = nullptr);
    QStringList texts() const override;

protected:
    void paintParts(QPainter& painter) override;
};
