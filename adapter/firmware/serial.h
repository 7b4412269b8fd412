// SPDX-License-Identifier: MIT
#ifndef SERIAL_H
#define SERIAL_H

#include <stdbool.h>
#include <stdint.h>

/* Received bytes wait here until the main loop takes them. A power of two, so the indices wrap
 * with a mask; every slot is usable. */
#define SERIAL_RX_BUFFER_SIZE 64

/* 57600 baud, 8 data bits, no parity, 1 stop bit; receiving by interrupt. */
void serial_init(void);
/* Takes the oldest received byte and the millisecond it arrived (ms_clock); false when none is
 * waiting. */
bool serial_take(uint8_t* byte, uint16_t* arrived_ms);
/* A byte is waiting to be taken. */
bool serial_waiting(void);
void serial_write(const uint8_t* bytes, uint8_t count);

#endif
