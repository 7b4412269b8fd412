// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>

#include <cstdint>
#include <termios.h>

// What a UART receiver reads when the sender's rate is not its own. The bytes go out back to back
// as 8N1 frames at senderBaud; the receiver waits for a falling edge, checks the start bit at its
// middle and reads eight data bits and the stop bit at the middles of its own bit times. Rates a
// few per cent apart give the same bytes; rates further apart give other bytes, more or fewer of
// them, as on a real line. A frame whose stop bit reads low is kept, as the chip keeps it (with
// its framing error flag, which the simulated chip does not have).
QByteArray reframe(const QByteArray& bytes, double senderBaud, double receiverBaud);

// The rate a termios speed stands for, in baud; 0 for B0 (hang up) and for speeds it does not
// know.
std::uint32_t termiosBaud(speed_t speed);
