// SPDX-License-Identifier: MIT
#include "controller_state.h"

#include "button_table.h"

#include <cassert>

namespace
{
std::uint8_t bit(std::uint8_t byte, int n)
{
    return static_cast<std::uint8_t>((byte >> n) & 1u);
}
} // namespace

ControllerState decodeAnswer(const QByteArray& answer)
{
    assert(answer.size() == kAnswerSize);
    ControllerState s;
    for (int i = 0; i < kAnswerSize; ++i)
        s.bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(answer[i]);

    s.psxid = s.bytes[0];
    s.psxstatus = s.bytes[1];
    s.data3 = s.bytes[2];
    s.data4 = s.bytes[3];

    for (const ButtonRow& row : kButtonTable) {
        const std::uint8_t group = row.answerByte == 3 ? s.data3 : s.data4;
        s.*row.flag = bit(group, row.bit);
    }

    s.rjoyLR = s.bytes[4];
    s.rjoyUD = s.bytes[5];
    s.ljoyLR = s.bytes[6];
    s.ljoyUD = s.bytes[7];
    return s;
}

QByteArray answerBytesText(const ControllerState& state)
{
    QByteArray text;
    for (std::uint8_t b : state.bytes) {
        if (!text.isEmpty())
            text += ',';
        text += QByteArray::number(b);
    }
    return text;
}
