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

    for (std::size_t i = 0; i < buttonTable.size(); ++i)
        m_buttonShapes[i]->repaintWith(fillFor(s.*buttonTable[i].flag));
}

void ControllerDisplay::findIndicators()
{
    for (std::size_t i = 0; i < buttonTable.size(); ++i) {
        Shape* shape = m_form.findChild<Shape*>(QLatin1String(buttonTable[i].shape));
        Q_ASSERT_X(shape, "ControllerDisplay", buttonTable[i].shape);
        shape->setToolTip(QString::fromUtf8(buttonTable[i].description));
        m_buttonShapes[i] = shape;
    }
}

void ControllerDisplay::answerDone()
{
    m_form.Shape16->repaintWith(clNone);
}
