// SPDX-License-Identifier: MIT
#include "stick_panel.h"

#include "changed_text.h"
#include "panel_part.h"
#include "stick_plot.h"

#include <QPushButton>

namespace
{

// The boxes' names in the form, row by row as kRows has them.
constexpr const char* kRowNames[4] = {"leftX", "leftY", "rightX", "rightY"};
constexpr const char* kColumnNames[4] = {"CentreBox", "NoiseBox", "LowestBox", "HighestBox"};

} // namespace

void StickPanel::findParts()
{
    m_left = panelPart<StickPlot>(this, "leftStickPlot");
    m_right = panelPart<StickPlot>(this, "rightStickPlot");
    m_left->setToolTip(QStringLiteral("L Joy"));
    m_right->setToolTip(QStringLiteral("R Joy"));
    for (std::size_t row = 0; row < m_boxes.size(); ++row)
        for (std::size_t column = 0; column < 4; ++column) {
            const QByteArray name = QByteArray(kRowNames[row]) + kColumnNames[column];
            m_boxes[row][column] = panelPart<QLineEdit>(this, name.constData());
        }
    m_reason = panelPart<QLabel>(this, "stickReasonLabel");
    connect(panelPart<QPushButton>(this, "stickResetButton"), &QPushButton::clicked, this,
            &StickPanel::resetClicked);
}

void StickPanel::setPositions(int leftX, int leftY, int rightX, int rightY)
{
    m_left->setPosition(leftX, leftY);
    m_right->setPosition(rightX, rightY);
}

void StickPanel::clearPositions()
{
    m_left->clearPosition();
    m_right->clearPosition();
}

void StickPanel::setFigures(const std::array<AxisSummary, 4>& rows, bool anyAnswer)
{
    for (std::size_t row = 0; row < rows.size(); ++row) {
        const AxisSummary& s = rows[row];
        const int values[] = {s.centre, s.noise, s.lowest, s.highest};
        for (std::size_t column = 0; column < 4; ++column)
            setChangedText(m_boxes[row][column],
                           anyAnswer ? QString::number(values[column]) : QString());
    }
}

void StickPanel::setOutlines(const QList<QPointF>& left, const QList<QPointF>& right)
{
    m_left->setOutline(left);
    m_right->setOutline(right);
}

void StickPanel::setReason(const QString& reason)
{
    setChangedText(m_reason, reason);
    m_left->setEnabled(reason.isEmpty());
    m_right->setEnabled(reason.isEmpty());
}

QString StickPanel::reason() const
{
    return m_reason->text();
}
