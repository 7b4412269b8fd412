// SPDX-License-Identifier: MIT
#include "controller_display.h"

#include "Unit2.h"
#include "button_table.h"
#include "controller_state.h"

#include <QStringList>

namespace
{
QString decimal(std::uint8_t value)
{
    return QString::number(value);
}

TColor fillFor(std::uint8_t flag)
{
    return flag ? clRed : clNone;
}
} // namespace

QString ControllerDisplay::answerText(const ControllerState& state)
{
    QStringList parts;
    for (auto b : state.bytes)
        parts.append(decimal(b));
    return parts.join(QLatin1Char(','));
}

void ControllerDisplay::showAnswer(const ControllerState& s)
{
    TForm2& f = m_form;
    f.Edit1->setText(answerText(s));
    f.Edit2->setText(decimal(s.psxid));
    f.Edit3->setText(decimal(s.psxstatus));
    f.LabeledEdit3->setText(decimal(s.rjoyLR));
    f.LabeledEdit4->setText(decimal(s.rjoyUD));
    f.LabeledEdit1->setText(decimal(s.ljoyLR));
    f.LabeledEdit2->setText(decimal(s.ljoyUD));

    const auto& shapes = buttonShapes();
    for (std::size_t i = 0; i < buttonTable.size(); ++i)
        shapes[i]->repaintWith(fillFor(s.*buttonTable[i].flag));
}

const std::array<Shape*, padButtonCount>& ControllerDisplay::buttonShapes()
{
    if (!m_buttonShapes.front()) {
        for (std::size_t i = 0; i < buttonTable.size(); ++i) {
            m_buttonShapes[i] = m_form.findChild<Shape*>(QLatin1String(buttonTable[i].shape));
            Q_ASSERT_X(m_buttonShapes[i], "ControllerDisplay", buttonTable[i].shape);
        }
    }
    return m_buttonShapes;
}

void ControllerDisplay::answerDone()
{
    m_form.Shape16->repaintWith(clNone);
}
