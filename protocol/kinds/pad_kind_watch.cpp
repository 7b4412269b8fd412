// SPDX-License-Identifier: MIT
#include "pad_kind_watch.h"

#include <algorithm>

namespace
{
const PadKindRow* rowSignedBy(KindSign sign, bool holdsAtRest)
{
    for (const PadKindRow& row : padKinds()) {
        if (row.sign == sign && (row.restButtons != 0xffff) == holdsAtRest && row.id != 0xff)
            return &row;
    }
    return nullptr;
}

// The kind whose answers come with the opposite arrows, and the one told by what it holds.
const PadKindRow* matRow()
{
    static const PadKindRow* row = rowSignedBy(KindSign::OppositeArrows, false);
    return row;
}
const PadKindRow* holderRow()
{
    static const PadKindRow* row = rowSignedBy(KindSign::NeverFromAnswer, true);
    return row;
}

std::uint16_t buttonBits(QByteArrayView data)
{
    if (data.size() < 2)
        return 0xffff;
    return std::uint16_t(std::uint8_t(data[0]) | std::uint8_t(data[1]) << 8);
}
} // namespace

void PadKindWatch::reset()
{
    *this = PadKindWatch{};
}

// Asked at every poll: the answer's kind and its button bytes are all it needs.
void PadKindWatch::take(QByteArrayView padBytes)
{
    const std::uint8_t id = padBytes.isEmpty() ? 0xff : std::uint8_t(padBytes[0]);
    const QByteArrayView data =
        padBytes.size() > 2
            ? padBytes.sliced(2, std::min<qsizetype>(padBytes.size() - 2, padDataLength(id)))
            : QByteArrayView();
    const PadKind kind = answerKind(id, data);
    if (kind == PadKind::None) {
        reset();
        return;
    }
    const std::uint8_t family = id & 0xf0;
    if (family != m_family) {
        reset();
        m_family = family;
    }
    ++m_answers;
    if (matRow() && kind == matRow()->kind)
        m_oppositeArrows = true;
    if (const PadKindRow* holder = holderRow()) {
        const std::uint16_t held = std::uint16_t(~holder->restButtons);
        if (id != holder->id || (buttonBits(data) & held) != 0)
            m_heldAtRest = false;
    }
}

// A pad that answers the status command is the DualShock its type byte says it is, while it
// answers as one: a pad swapped for a mouse answers as a mouse before its status is asked again.
PadKind PadKindWatch::kindOf(std::uint8_t id, std::uint8_t type) const
{
    const PadKind byId = padKind(id, 0xff);
    const bool typeHolds = type != 0xff && (padKindRow(byId).configurable ||
                                            byId == PadKind::Digital || byId == PadKind::Config);
    const PadKind kind = typeHolds ? padKind(id, type) : byId;
    if (kind == PadKind::None || typeHolds || m_answers == 0 || (id & 0xf0) != m_family)
        return kind;
    if (m_oppositeArrows && matRow() && id == matRow()->id)
        return matRow()->kind;
    if (m_heldAtRest && holderRow() && id == holderRow()->id)
        return holderRow()->kind;
    return kind;
}

PadReading PadKindWatch::read(PadKind kind, QByteArrayView padBytes)
{
    const PadReading reading = readPad(padBytes);
    if (reading.kind == PadKind::None || reading.kind == kind)
        return reading;
    return readPadAs(padKindRow(kind), padBytes);
}
