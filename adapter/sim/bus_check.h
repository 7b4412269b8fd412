// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <cstdint>

// What the pad and the host need of the chip's SPI and UART0, checked against the registers as
// the firmware has set them. simavr passes SPI bytes as written whatever the mode, bit order or
// clock, and UART bytes whatever the divider, so without this a firmware a real board could not
// run passes every test. Each check returns why the settings fail, or an empty string.

// The pad: master, mode 3 (clock idles high, read on the rising edge), least significant bit
// first, 500 kHz at most.
inline constexpr int kPadSpiMode = 3;
inline constexpr std::uint32_t kPadMaxClockHz = 500000;

// The host: 57600 baud within 2.5 %, 8 data bits, no parity, 1 stop bit.
inline constexpr std::uint32_t kLineBaud = 57600;
inline constexpr double kLineBaudTolerance = 0.025;

struct SpiRegisters {
    std::uint8_t spcr = 0;
    std::uint8_t spsr = 0;
};

struct UartRegisters {
    std::uint8_t ucsrA = 0;
    std::uint8_t ucsrB = 0;
    std::uint8_t ucsrC = 0;
    std::uint16_t ubrr = 0;
};

// The clock SCK runs at: cpuHz over the divider that SPR1:SPR0 and SPI2X choose.
std::uint32_t spiClockHz(SpiRegisters spi, std::uint32_t cpuHz);
QString spiFault(SpiRegisters spi, std::uint32_t cpuHz);
QString uartFault(UartRegisters uart, std::uint32_t cpuHz);
