#include "controller_state.h"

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

    s.slct = bit(s.data3, 0);
    s.joyl = bit(s.data3, 1);
    s.joyr = bit(s.data3, 2);
    s.start = bit(s.data3, 3);
    s.up = bit(s.data3, 4);
    s.right = bit(s.data3, 5);
    s.down = bit(s.data3, 6);
    s.left = bit(s.data3, 7);

    s.l2 = bit(s.data4, 0);
    s.r2 = bit(s.data4, 1);
    s.l1 = bit(s.data4, 2);
    s.r1 = bit(s.data4, 3);
    s.triangle = bit(s.data4, 4);
    s.round = bit(s.data4, 5);
    s.x = bit(s.data4, 6);
    s.sq = bit(s.data4, 7);

    s.rjoyLR = s.bytes[4];
    s.rjoyUD = s.bytes[5];
    s.ljoyLR = s.bytes[6];
    s.ljoyUD = s.bytes[7];
    return s;
}
