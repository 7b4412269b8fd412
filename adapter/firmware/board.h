// SPDX-License-Identifier: MIT
#ifndef BOARD_H
#define BOARD_H

/* Arduino Uno, Nano and Pro Mini: an ATmega328P at 16 MHz. A 3.3 V Pro Mini runs at 8 MHz: build
 * it with -DF_CPU=8000000; every rate below follows from the clock. */
#ifndef F_CPU
#define F_CPU 16000000UL
#endif

#include <avr/io.h>

/* The host's serial line: 57600 baud, 8 data bits, no parity, 1 stop bit. */
#define SERIAL_BAUD 57600UL

/* The controller bus on the SPI pins, so the hardware shifts the bytes. ATT is the SPI's own SS
 * pin, which must be an output anyway for the SPI to stay master. */
#define PAD_PORT PORTB
#define PAD_DDR DDRB
#define PAD_ATT PB2  /* D10 */
#define PAD_CMD PB3  /* D11, MOSI */
#define PAD_DATA PB4 /* D12, MISO */
#define PAD_CLK PB5  /* D13, SCK */

/* ACK (D2) is INT0's pin: its interrupt on the falling edge catches the pad's pulse of a few
 * microseconds even while the SPI transfer is still being waited for. */
#define PAD_ACK_PORT PORTD
#define PAD_ACK_DDR DDRD
#define PAD_ACK PD2

/* The pad's side of the bus: SPI mode 3 (the clock idles high, data is read on its rising edge),
 * least significant bit first. The tests build firmwares with other values, which the simulated
 * board must refuse. */
#ifndef PAD_SPI_MODE
#define PAD_SPI_MODE 3
#endif
#ifndef PAD_SPI_LSB_FIRST
#define PAD_SPI_LSB_FIRST 1
#endif

/* Which of the bus clocks (wire.h) this board can make: the SPI divides F_CPU by a power of two
 * from 2 to 128, which gives 125 to 500 kHz at 16 MHz and all four at 8 MHz. */
#define PAD_DIVIDER_FITS(hz)                                                                       \
    (F_CPU % (hz) == 0 && F_CPU / (hz) >= 2 && F_CPU / (hz) <= 128 &&                              \
     ((F_CPU / (hz)) & (F_CPU / (hz)-1)) == 0)
#if !PAD_DIVIDER_FITS(125000UL)
#error "F_CPU gives no SPI divider for the 125 kHz bus clock: use a clock of 2^n * 125 kHz"
#endif

/* Build with -DPAD_SEED_ONLY=1 for a firmware that answers the poll 0x31 and nothing else, as an
 * adapter without the extended commands does. */
#ifndef PAD_SEED_ONLY
#define PAD_SEED_ONLY 0
#endif

#endif
