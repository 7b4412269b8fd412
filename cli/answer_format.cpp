// SPDX-License-Identifier: MIT
#include "answer_format.h"

#include "button_table.h"
#include "controller_state.h"

#include <QByteArrayList>

namespace
{

// As wide as the longest answer, 8 times "255" and 7 commas, so that the names line up.
constexpr int kBytesColumn = 31;

QByteArray seconds3(double seconds)
{
    return QByteArray::number(seconds, 'f', 3);
}

QByteArrayList pressedNames(const ControllerState& state)
{
    QByteArrayList names;
    for (const ButtonRow& row : kButtonTable) {
        if (state.*row.flag)
            names << QByteArray(row.name);
    }
    return names;
}

} // namespace

QByteArray answerLine(double seconds, const ControllerState& state)
{
    QByteArray line = seconds3(seconds).rightJustified(8) + "  ";
    const QByteArrayList names = pressedNames(state);
    if (names.isEmpty())
        return line + answerBytesText(state) + '\n';
    return line + answerBytesText(state).leftJustified(kBytesColumn) + "  " + names.join(' ') +
           '\n';
}

QByteArray answerJson(double seconds, const ControllerState& state)
{
    QByteArrayList quoted;
    for (const QByteArray& name : pressedNames(state))
        quoted << '"' + name + '"';
    const auto n = [](std::uint8_t value) {
        return QByteArray::number(value);
    };
    return "{\"time\":" + seconds3(seconds) + ",\"bytes\":[" + answerBytesText(state) +
           "],\"id\":" + n(state.psxid) + ",\"status\":" + n(state.psxstatus) + ",\"buttons\":[" +
           quoted.join(',') + "],\"axes\":{\"lx\":" + n(state.ljoyLR) +
           ",\"ly\":" + n(state.ljoyUD) + ",\"rx\":" + n(state.rjoyLR) +
           ",\"ry\":" + n(state.rjoyUD) + "}}\n";
}
