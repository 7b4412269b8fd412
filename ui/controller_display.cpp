// SPDX-License-Identifier: MIT
#include "controller_display.h"

#include "Unit2.h"
#include "button_table.h"
#include "changed_text.h"
#include "controller_state.h"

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

void ControllerDisplay::showAnswer(const ControllerState& s)
{
    TForm2& f = m_form;
    setChangedText(f.Edit1, QString::fromLatin1(answerBytesText(s)));
    setChangedText(f.Edit2, decimal(s.psxid));
    setChangedText(f.Edit3, decimal(s.psxstatus));
    setChangedText(f.LabeledEdit3, decimal(s.rjoyLR));
    setChangedText(f.LabeledEdit4, decimal(s.rjoyUD));
    setChangedText(f.LabeledEdit1, decimal(s.ljoyLR));
    setChangedText(f.LabeledEdit2, decimal(s.ljoyUD));

    for (std::size_t i = 0; i < kButtonTable.size(); ++i)
        m_buttonShapes[i]->repaintWith(fillFor(s.*kButtonTable[i].flag));
    if (m_listener)
        m_listener(s);
}

void ControllerDisplay::findIndicators()
{
    for (std::size_t i = 0; i < kButtonTable.size(); ++i) {
        Shape* shape = m_form.findChild<Shape*>(QLatin1String(kButtonTable[i].shape));
        Q_ASSERT_X(shape, "ControllerDisplay", kButtonTable[i].shape);
        shape->setToolTip(QString::fromUtf8(kButtonTable[i].description));
        m_buttonShapes[i] = shape;
    }
}

void ControllerDisplay::answerDone()
{
    m_form.Shape16->repaintWith(clNone);
}
