// SPDX-License-Identifier: MIT
#pragma once

#include "stick_stats.h"

#include <QGroupBox>
#include <QList>
#include <QPointF>
#include <QString>

#include <array>

class QLabel;
class QLineEdit;
class StickPlot;

// "Karok": both sticks drawn with the outline they have reached, and the centre, noise, lowest
// and highest of each axis, greyed out with the reason while there is nothing to show.
class StickPanel : public QGroupBox
{
    Q_OBJECT
public:
    // The rows as the form has them: left stick first, as the monitor window's boxes are.
    static constexpr std::array<StickAxis, 4> kRows = {StickAxis::LX, StickAxis::LY, StickAxis::RX,
                                                       StickAxis::RY};

    using QGroupBox::QGroupBox;
    void findParts();

    void setPositions(int leftX, int leftY, int rightX, int rightY);
    void clearPositions();
    // In the order of kRows; with no answers yet the boxes are empty.
    void setFigures(const std::array<AxisSummary, 4>& rows, bool anyAnswer);
    void setOutlines(const QList<QPointF>& left, const QList<QPointF>& right);
    // Empty while the sticks are live.
    void setReason(const QString& reason);
    QString reason() const;

signals:
    void resetClicked();

private:
    StickPlot* m_left = nullptr;
    StickPlot* m_right = nullptr;
    // Centre, noise, lowest, highest of each row.
    std::array<std::array<QLineEdit*, 4>, 4> m_boxes{};
    QLabel* m_reason = nullptr;
};
