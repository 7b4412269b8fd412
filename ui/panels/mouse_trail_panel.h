// SPDX-License-Identifier: MIT
#pragma once

#include "kind_panel.h"

#include <QList>
#include <QPoint>

class QPushButton;

// "Egér": the buttons, the movement of the latest answer, and the movement summed answer by
// answer drawn as a trail, which "Törlés" clears.
class MouseTrailPanel : public KindPanel
{
    Q_OBJECT
public:
    explicit MouseTrailPanel(QWidget* parent = nullptr);
    // The summed positions, oldest first, the first answer's movement from 0, 0.
    void setTrail(const QList<QPoint>& trail);
    const QList<QPoint>& trail() const { return m_trail; }
    QStringList texts() const override;

signals:
    void clearClicked();

protected:
    void paintParts(QPainter& painter) override;

private:
    QList<QPoint> m_trail;
    QPushButton* m_clear = nullptr;
};
