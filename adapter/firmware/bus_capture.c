// SPDX-License-Identifier: MIT
#include "bus_capture.h"

#include "board.h"
#include "pad_bus.h"

#include <avr/interrupt.h>
#include <util/atomic.h>

/* Timer2 at F_CPU / 8: 0.5 us a tick at 16 MHz, 1 us at 8 MHz. Its overflows are counted into a
 * high byte, so one transaction (a few ms) fits 16 bits. */
#define TICK_PRESCALER 8UL
#define TIMER2_RUNNING _BV(CS21)

static uint8_t payload[ANSWER_CAPTURE_MAX];
_Static_assert(ANSWER_CAPTURE_MAX == CAPTURE_HEADER_SIZE + PAD_REPLY_MAX * CAPTURE_BYTE_SIZE,
               "a record for every byte of the longest exchange");
_Static_assert(ANSWER_CAPTURE_MIN == CAPTURE_HEADER_SIZE + 3 * CAPTURE_BYTE_SIZE,
               "the address, the ID and the byte after it always go out");
bool capture_recording;
volatile bool capture_ack_taken;
volatile uint8_t capture_overflows;
volatile uint8_t capture_ack_count;
volatile uint8_t capture_ack_high;
volatile uint8_t capture_ack_pending;
static bool armed;
static uint8_t bytes;
static uint16_t byte_end_ticks;
static bool ack_before_end;

ISR(TIMER2_OVF_vect)
{
    ++capture_overflows;
}

/* An overflow not yet counted shows as the pending flag with a small count. */
static uint16_t ticks_of(uint8_t low, uint8_t high, uint8_t pending)
{
    if ((pending & _BV(TOV2)) && low < 0x80)
        ++high;
    return (uint16_t)((uint16_t)high << 8 | low);
}

static uint16_t ticks_with_interrupts_off(void)
{
    const uint8_t low = TCNT2;
    return ticks_of(low, capture_overflows, TIFR2);
}

static uint16_t ticks_now(void)
{
    uint16_t ticks;
    ATOMIC_BLOCK(ATOMIC_RESTORESTATE)
    {
        ticks = ticks_with_interrupts_off();
    }
    return ticks;
}

static uint16_t ticks_to_us(uint16_t ticks)
{
    return (uint16_t)((uint32_t)ticks * TICK_PRESCALER / (F_CPU / 1000000UL));
}

static void put_u16(uint8_t* at, uint16_t value)
{
    at[0] = (uint8_t)value;
    at[1] = (uint8_t)(value >> 8);
}

static uint8_t* byte_record(uint8_t index)
{
    return payload + CAPTURE_HEADER_SIZE + CAPTURE_BYTE_SIZE * index;
}

/* The ACK of the byte recorded last, once nothing more can change it. */
static void close_previous_byte(void)
{
    if (bytes == 0)
        return;
    uint8_t ack = CAPTURE_NO_ACK;
    if (ack_before_end) {
        ack = 0;
    } else if (capture_ack_taken) {
        const uint16_t ack_ticks =
            ticks_of(capture_ack_count, capture_ack_high, capture_ack_pending);
        const uint16_t us = ticks_to_us((uint16_t)(ack_ticks - byte_end_ticks));
        ack = us >= CAPTURE_NO_ACK ? CAPTURE_NO_ACK - 1 : (uint8_t)us;
    }
    byte_record(bytes - 1)[CAPTURE_BYTE_AT_ACK] = ack;
}

void capture_arm(void)
{
    armed = true;
}

uint8_t capture_payload(const uint8_t** out)
{
    *out = payload;
    return (uint8_t)(CAPTURE_HEADER_SIZE + CAPTURE_BYTE_SIZE * bytes);
}

void capture_selected(void)
{
    if (!armed)
        return;
    armed = false;
    capture_recording = true;
    bytes = 0;
    capture_ack_taken = false;
    capture_overflows = 0;
    TCCR2A = 0;
    TCNT2 = 0;
    TIFR2 = _BV(TOV2);
    TIMSK2 = _BV(TOIE2);
    TCCR2B = TIMER2_RUNNING;
}

void capture_byte_started(void)
{
    close_previous_byte();
    if (bytes >= PAD_REPLY_MAX)
        return;
    capture_ack_taken = false;
    put_u16(byte_record(bytes) + CAPTURE_BYTE_AT_START, ticks_to_us(ticks_now()));
}

void capture_byte_finished(uint8_t sent, uint8_t read)
{
    if (bytes >= PAD_REPLY_MAX)
        return;
    byte_end_ticks = ticks_now();
    /* A pulse that came while the byte was still shifting. */
    ack_before_end = capture_ack_taken;
    uint8_t* record = byte_record(bytes);
    record[CAPTURE_BYTE_AT_COMMAND] = sent;
    record[CAPTURE_BYTE_AT_DATA] = read;
    record[CAPTURE_BYTE_AT_ACK] = CAPTURE_NO_ACK;
    ++bytes;
}

void capture_ended(uint8_t clock, uint8_t result)
{
    const uint16_t low_us = ticks_to_us(ticks_now());
    TCCR2B = 0;
    TIMSK2 = 0;
    capture_recording = false;
    close_previous_byte();
    payload[CAPTURE_AT_CLOCK] = clock;
    payload[CAPTURE_AT_RESULT] = result;
    put_u16(payload + CAPTURE_AT_ATT_LOW, low_us);
    payload[CAPTURE_AT_COUNT] = bytes;
}
