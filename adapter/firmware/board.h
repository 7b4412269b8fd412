// SPDX-License-Identifier: MIT
#ifndef BOARD_H
#define BOARD_H

/* Arduino Uno, Nano and Pro Mini: ATmega328P at 16 MHz. */
#ifndef F_CPU
#define F_CPU 16000000UL
#endif

#include <avr/io.h>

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

#endif
