// SPDX-License-Identifier: MIT
#ifndef BUS_CAPTURE_H
#define BUS_CAPTURE_H

#include "wire.h"

#include <avr/io.h>

#include <stdbool.h>
#include <stdint.h>

/* Records one transaction on the pad's bus as the adapter itself takes part in it: the bytes it
 * sent and read, when each byte started, and when the pad's ACK pulse came after each byte.
 * Nothing is sampled at bit level: the SPI shifts the bits, so the host redraws CLK, CMD and
 * DATA from the bytes and the clock setting. Times come from Timer2, which runs only while a
 * transaction is recorded. */

/* The next transaction is recorded. */
void capture_arm(void);
/* The recorded transaction as the capture answer's payload; its length. */
uint8_t capture_payload(const uint8_t** payload);

/* Hooks for pad_bus.c. An exchange that is not recorded pays a flag's test for each, and no
 * call: the bus's timing stays as it was without the capture. */
extern bool capture_recording;
extern volatile bool capture_ack_taken;
extern volatile uint8_t capture_overflows;
extern volatile uint8_t capture_ack_count;
extern volatile uint8_t capture_ack_high;
extern volatile uint8_t capture_ack_pending;

void capture_selected(void);
void capture_byte_started(void);
void capture_byte_finished(uint8_t sent, uint8_t read);
void capture_ended(uint8_t clock, uint8_t result);

static inline void capture_byte_start(void)
{
    if (capture_recording)
        capture_byte_started();
}

static inline void capture_byte_done(uint8_t sent, uint8_t read)
{
    if (capture_recording)
        capture_byte_finished(sent, read);
}

static inline void capture_released(uint8_t clock, uint8_t result)
{
    if (capture_recording)
        capture_ended(clock, result);
}

/* From INT0's handler, without a call, so that the handler saves no more registers than it
 * did: the timer's state as it is, put together later. */
static inline void capture_ack_in_isr(void)
{
    if (capture_recording && !capture_ack_taken) {
        capture_ack_count = TCNT2;
        capture_ack_pending = TIFR2;
        capture_ack_high = capture_overflows;
        capture_ack_taken = true;
    }
}

#endif
