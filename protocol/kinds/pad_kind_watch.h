// SPDX-License-Identifier: MIT
#pragma once

#include "pad_fields.h"
#include "pad_kinds.h"

#include <QByteArrayView>

#include <cstdint>

// The kind of the pad on the socket as its answers so far tell it: what one answer cannot. A
// dance mat answers as a digital pad until it presses opposite arrows at once, which no pad can;
// from then on it is a mat. A guitar answers as an analog pad that takes no configuration and
// holds, in every answer from its first, the buttons it holds at rest (its left arrow); a thumb
// on a pad's arrow lets go in the end, and the pad is then a pad for good. Neither answers the
// status command. A new ID family, or no pad, starts the watch again.
class PadKindWatch
{
public:
    // A clean answer's bytes from the ID on.
    void take(QByteArrayView padBytes);
    void reset();
    // The kind to show for a pad whose ID and 0x45 type byte (0xFF none) are these.
    PadKind kindOf(std::uint8_t id, std::uint8_t type) const;
    // The answer read as that kind.
    static PadReading read(PadKind kind, QByteArrayView padBytes);

private:
    std::uint8_t m_family = 0xff; // the high nibble of the latest answer's ID
    int m_answers = 0;
    bool m_oppositeArrows = false;
    bool m_heldAtRest = true; // every answer held what a guitar holds at rest
};
