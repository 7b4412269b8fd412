// SPDX-License-Identifier: MIT
#ifndef BUS_CAPTURE_H
#define BUS_CAPTURE_H

#include "wire.h"

#include <stdbool.h>
#include <stdint.h>

/* Records one transaction on the pad's bus as the adapter itself takes part in it: the bytes it
 * sent and read, when each byte started, and when the pad's ACK pulse came after each byte.
 * Nothing is sampled at bit level: the SPI shifts the bits, so the host redraws CLK, CMD and
 * DATA from the bytes and the clock setting. Times come from Timer2, which runs only while a
 * transaction is recorded. */

/* The next transaction is recorded (capture_armed() until it ends). */
void capture_arm(void);
bool capture_armed(void);
/* The recorded transaction as the capture answer's payload; its length. */
uint8_t capture_payload(const uint8_t** payload);

/* Hooks for pad_bus.c, each a no-op unless armed. */
void capture_selected(void);
void capture_byte_start(void);
void capture_byte_done(uint8_t sent, uint8_t read);
/* From INT0's handler. */
void capture_ack_in_isr(void);
void capture_released(uint8_t clock, uint8_t result);

#endif
