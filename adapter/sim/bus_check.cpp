// SPDX-License-Identifier: MIT
#include "bus_check.h"

#include <cmath>

namespace
{

// SPCR and SPSR bits.
constexpr std::uint8_t kSpe = 1u << 6;
constexpr std::uint8_t kDord = 1u << 5;
constexpr std::uint8_t kMstr = 1u << 4;
constexpr std::uint8_t kCpol = 1u << 3;
constexpr std::uint8_t kCpha = 1u << 2;
constexpr std::uint8_t kSprMask = 0x03;
constexpr std::uint8_t kSpi2x = 1u << 0;

// UCSR0A, UCSR0B and UCSR0C bits.
constexpr std::uint8_t kU2x = 1u << 1;
constexpr std::uint8_t kUcsz2 = 1u << 2;
constexpr std::uint8_t kUmselMask = 0xc0;
constexpr std::uint8_t kUpmMask = 0x30;
constexpr std::uint8_t kUsbs = 1u << 3;
constexpr std::uint8_t kUcszMask = 0x06;

QString frequencyText(double hz)
{
    return hz >= 1e6 ? QStringLiteral("%1 MHz").arg(hz / 1e6)
                     : QStringLiteral("%1 kHz").arg(hz / 1e3);
}

int spiDivider(SpiRegisters spi)
{
    static constexpr int kDividers[] = {4, 16, 64, 128};
    return kDividers[spi.spcr & kSprMask] / (spi.spsr & kSpi2x ? 2 : 1);
}

} // namespace

std::uint32_t spiClockHz(SpiRegisters spi, std::uint32_t cpuHz)
{
    return cpuHz / std::uint32_t(spiDivider(spi));
}

QString spiFault(SpiRegisters spi, std::uint32_t cpuHz)
{
    if ((spi.spcr & (kSpe | kMstr)) != (kSpe | kMstr))
        return QStringLiteral("the SPI is not enabled as master (SPCR 0x%1)")
            .arg(spi.spcr, 2, 16, QChar(u'0'));
    const int mode = (spi.spcr & kCpol ? 2 : 0) | (spi.spcr & kCpha ? 1 : 0);
    if (mode != kPadSpiMode)
        return QStringLiteral("the SPI is in mode %1 (CPOL %2, CPHA %3); the pad needs mode 3: the "
                              "clock idles high and data is read on its rising edge")
            .arg(mode)
            .arg(mode >> 1)
            .arg(mode & 1);
    if (!(spi.spcr & kDord))
        return QStringLiteral("the SPI sends the most significant bit first (DORD clear); the pad "
                              "reads the least significant bit first");
    const int divider = spiDivider(spi);
    const double clockHz = double(cpuHz) / divider;
    if (clockHz > kPadMaxClockHz)
        return QStringLiteral("the SPI clock is %1 (%2 / %3); the pad takes 500 kHz at most")
            .arg(frequencyText(clockHz), frequencyText(cpuHz))
            .arg(divider);
    return {};
}

QString uartFault(UartRegisters uart, std::uint32_t cpuHz)
{
    const bool doubleSpeed = uart.ucsrA & kU2x;
    const double baud = double(cpuHz) / ((doubleSpeed ? 8.0 : 16.0) * (uart.ubrr + 1));
    const double error = baud / kLineBaud - 1;
    if (std::abs(error) > kLineBaudTolerance)
        return QStringLiteral("UART0 runs at %1 baud (U2X %2, UBRR %3 at %4), %5 % off 57600; a "
                              "receiver takes 2.5 % at most")
            .arg(baud, 0, 'f', 1)
            .arg(doubleSpeed ? 1 : 0)
            .arg(uart.ubrr)
            .arg(frequencyText(cpuHz))
            .arg(error * 100, 0, 'f', 2);
    const bool eightBits = (uart.ucsrC & kUcszMask) == kUcszMask && !(uart.ucsrB & kUcsz2);
    if ((uart.ucsrC & (kUmselMask | kUpmMask | kUsbs)) != 0 || !eightBits)
        return QStringLiteral("UART0 is not set to 8 data bits, no parity, 1 stop bit, "
                              "asynchronous (UCSR0B 0x%1, UCSR0C 0x%2)")
            .arg(uart.ucsrB, 2, 16, QChar(u'0'))
            .arg(uart.ucsrC, 2, 16, QChar(u'0'));
    return {};
}
