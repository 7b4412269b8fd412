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

/* ACK (D2) is wired for completeness but never read: fixed pauses between bytes are long enough
 * for every pad, and a pad that never acknowledges must still give 255s, not a hang. */
#define PAD_ACK_PORT PORTD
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

/* F_CPU / 128: 125 kHz at 16 MHz, half the console's rate, kind to long cables, slow pull-ups
 * and clone pads, and still well under a millisecond for a poll. Pads take 500 kHz at most. */
#define PAD_SPI_DIVIDER 128
#define PAD_SPI_MAX_HZ 500000UL

#if F_CPU / PAD_SPI_DIVIDER > PAD_SPI_MAX_HZ
#error "The pad's clock F_CPU / PAD_SPI_DIVIDER is above 500 kHz: choose a larger divider"
#endif

#endif
