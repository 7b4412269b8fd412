// SPDX-License-Identifier: MIT
#include "line_speed.h"

#include <cmath>
#include <vector>

namespace
{

constexpr int kFrameBits = 10; // start, 8 data, stop

// The line as the sender drives it, one level per sender bit; idle (high) beyond the end.
std::vector<bool> lineLevels(const QByteArray& bytes)
{
    std::vector<bool> levels;
    levels.reserve(std::size_t(bytes.size()) * kFrameBits);
    for (const char byte : bytes) {
        levels.push_back(false);
        for (int bit = 0; bit < 8; ++bit)
            levels.push_back((std::uint8_t(byte) >> bit) & 1);
        levels.push_back(true);
    }
    return levels;
}

} // namespace

QByteArray reframe(const QByteArray& bytes, double senderBaud, double receiverBaud)
{
    if (bytes.isEmpty() || senderBaud <= 0 || receiverBaud <= 0)
        return {};
    const std::vector<bool> levels = lineLevels(bytes);
    const auto levelAt = [&levels](double senderBits) {
        const auto index = std::size_t(std::floor(senderBits));
        return index >= levels.size() ? true : bool(levels[index]);
    };
    // Times in sender bits; one receiver bit lasts this long.
    const double bit = senderBaud / receiverBaud;
    QByteArray received;
    std::size_t edge = 0; // the sender bit whose start the receiver looks at next
    while (edge < levels.size()) {
        // A falling edge: a low bit after a high one, or after the idle line before the first.
        if (levels[edge] || (edge > 0 && !levels[edge - 1])) {
            ++edge;
            continue;
        }
        const double start = double(edge);
        if (levelAt(start + bit / 2)) {
            // A glitch, not a start bit: the receiver looks again from there.
            edge = std::size_t(std::floor(start + bit / 2)) + 1;
            continue;
        }
        std::uint8_t byte = 0;
        for (int i = 0; i < 8; ++i) {
            if (levelAt(start + bit * (1.5 + i)))
                byte |= std::uint8_t(1u << i);
        }
        received.append(char(byte));
        // Ready for the next start bit from the middle of the stop bit on; a line still low
        // there must go high first, which the edge test above asks.
        edge = std::size_t(std::ceil(start + bit * 9.5));
    }
    return received;
}

std::uint32_t termiosBaud(speed_t speed)
{
    switch (speed) {
    case B50:
        return 50;
    case B75:
        return 75;
    case B110:
        return 110;
    case B134:
        return 134;
    case B150:
        return 150;
    case B200:
        return 200;
    case B300:
        return 300;
    case B600:
        return 600;
    case B1200:
        return 1200;
    case B1800:
        return 1800;
    case B2400:
        return 2400;
    case B4800:
        return 4800;
    case B9600:
        return 9600;
    case B19200:
        return 19200;
    case B38400:
        return 38400;
    case B57600:
        return 57600;
    case B115200:
        return 115200;
    case B230400:
        return 230400;
    case B460800:
        return 460800;
    case B500000:
        return 500000;
    case B576000:
        return 576000;
    case B921600:
        return 921600;
    case B1000000:
        return 1000000;
    default:
        return 0;
    }
}
