#include "controller_display.h"

#include "Unit2.h"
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

    const std::pair<Shape*, std::uint8_t> buttons[] = {
        {f.Shape9, s.slct}, {f.Shape17, s.joyr}, {f.Shape18, s.joyl}, {f.Shape10, s.start},
        {f.Shape3, s.up},   {f.Shape2, s.right}, {f.Shape4, s.down},  {f.Shape1, s.left},
        {f.Shape5, s.sq},   {f.Shape8, s.x},     {f.Shape6, s.round}, {f.Shape7, s.triangle},
        {f.Shape14, s.r1},  {f.Shape12, s.l1},   {f.Shape15, s.r2},   {f.Shape13, s.l2},
    };
    for (const auto& [shape, flag] : buttons)
        shape->repaintWith(fillFor(flag));
}

void ControllerDisplay::answerDone()
{
    m_form.Shape16->repaintWith(clNone);
}
