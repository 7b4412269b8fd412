// SPDX-License-Identifier: MIT
#pragma once

#include "kind_panel.h"

// "Táncszőnyeg": the four arrows where a mat has them, opposite ones held at once marked as
// such, and the other buttons.
class DanceMatPanel : public KindPanel
{
    Q_OBJECT
public:
    explicit DanceMatPanel(QWidget* parent = nullptr);
    // Left with right, or up with down, in the latest answer.
    bool oppositeArrowsShown() const;
    QStringList texts() const override;

protected:
    void paintParts(QPainter& painter) override;
};
