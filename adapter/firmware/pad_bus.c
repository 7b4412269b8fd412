// SPDX-License-Identifier: MIT
#include "pad_bus.h"

#include "board.h"
#include "bus_capture.h"

#include <avr/interrupt.h>
#include <util/delay.h>

/* A pad needs a moment after ATT falls, between bytes and between two transactions. */
#define ATT_SETUP_US 10
#define BYTE_GAP_US 10
#define ATT_IDLE_US 20
/* Pads pull ACK low a few microseconds after a byte; wireless receivers and clones take longer.
 * Past this the pad is taken not to have acknowledged. */
#define ACK_WAIT_US 100

/* The tests build a firmware that stops after 9 bytes whatever the pad announces, as one written
 * for the poll alone would, which the simulated board must refuse. */
#ifndef PAD_TRANSACTION_LIMIT
#define PAD_TRANSACTION_LIMIT PAD_REPLY_MAX
#endif

#define SPI_MODE_BITS (((PAD_SPI_MODE)&2 ? _BV(CPOL) : 0) | ((PAD_SPI_MODE)&1 ? _BV(CPHA) : 0))
#define SPI_ORDER_BITS (PAD_SPI_LSB_FIRST ? _BV(DORD) : 0)

/* Set by the falling edge of ACK; cleared before each byte, so a pulse counts for the byte it
 * follows. */
static volatile bool ack_seen;

ISR(INT0_vect)
{
    ack_seen = true;
    capture_ack_in_isr();
}

static const uint32_t clock_hz[PAD_CLOCK_COUNT] = {62500UL, 125000UL, 250000UL, 500000UL};
static uint8_t current_clock = PAD_CLOCK_AT_START;

/* SPR1:SPR0 and SPI2X for F_CPU / divider; false when the SPI has no such divider. */
static bool divider_bits(uint32_t hz, uint8_t* spcr_bits, uint8_t* spsr_bits)
{
    if (F_CPU % hz != 0)
        return false;
    const uint32_t divider = F_CPU / hz;
    /* Dividers 2, 8 and 32 are 4, 16 and 64 with the doubled speed. */
    static const uint8_t rate[8] = {0, 0, 1, 1, 2, 2, 3, 3};
    static const uint8_t doubled[8] = {1, 0, 1, 0, 1, 0, 0, 0};
    for (uint8_t power = 1; power <= 7; ++power) {
        if (divider == (1UL << power)) {
            const uint8_t at = power - 1;
            *spcr_bits = (rate[at] & 2 ? _BV(SPR1) : 0) | (rate[at] & 1 ? _BV(SPR0) : 0);
            *spsr_bits = doubled[at] ? _BV(SPI2X) : 0;
            return true;
        }
    }
    return false;
}

bool pad_bus_set_clock(uint8_t clock)
{
    uint8_t spcr_bits = 0;
    uint8_t spsr_bits = 0;
    if (clock >= PAD_CLOCK_COUNT || !divider_bits(clock_hz[clock], &spcr_bits, &spsr_bits))
        return false;
    SPCR = _BV(SPE) | _BV(MSTR) | SPI_ORDER_BITS | SPI_MODE_BITS | spcr_bits;
    SPSR = spsr_bits;
    current_clock = clock;
    return true;
}

uint8_t pad_bus_clock(void)
{
    return current_clock;
}

uint8_t pad_bus_clocks(void)
{
    uint8_t mask = 0;
    for (uint8_t clock = 0; clock < PAD_CLOCK_COUNT; ++clock) {
        uint8_t spcr_bits;
        uint8_t spsr_bits;
        if (divider_bits(clock_hz[clock], &spcr_bits, &spsr_bits))
            mask |= (uint8_t)(1u << clock);
    }
    return mask;
}

void pad_bus_init(void)
{
    PAD_PORT |= _BV(PAD_ATT) | _BV(PAD_CLK) | _BV(PAD_DATA) | _BV(PAD_CMD);
    PAD_DDR |= _BV(PAD_ATT) | _BV(PAD_CLK) | _BV(PAD_CMD);
    PAD_DDR &= ~_BV(PAD_DATA);
    /* ACK is open collector like DATA: an input with the pull-up, INT0 flagging falling edges. */
    PAD_ACK_DDR &= ~_BV(PAD_ACK);
    PAD_ACK_PORT |= _BV(PAD_ACK);
    EICRA = (EICRA & ~(_BV(ISC01) | _BV(ISC00))) | _BV(ISC01);
    EIFR = _BV(INTF0);
    EIMSK |= _BV(INT0);
    pad_bus_set_clock(PAD_CLOCK_AT_START);
}

static uint8_t exchange(uint8_t out)
{
    ack_seen = false;
    capture_byte_start();
    SPDR = out;
    loop_until_bit_is_set(SPSR, SPIF);
    const uint8_t in = SPDR;
    capture_byte_done(out, in);
    return in;
}

static bool acknowledged(void)
{
    for (uint8_t waited = 0; waited < ACK_WAIT_US; ++waited) {
        if (ack_seen)
            return true;
        _delay_us(1);
    }
    return ack_seen;
}

/* The length of the transaction the first three bytes announce; 0 when it ends there. */
static uint8_t announced_length(struct pad_reply* reply)
{
    const uint8_t id = reply->bytes[PAD_AT_ID];
    if (id == PAD_ID_NONE) {
        reply->result |= PAD_NO_PAD;
        return 0;
    }
    if (reply->bytes[PAD_AT_READY] != PAD_READY) {
        reply->result |= PAD_BAD_5A;
        return 0;
    }
    const uint8_t words = id & 0x0f;
    return PAD_AT_DATA + 2 * (words == 0 ? 16 : words);
}

void pad_transaction(const uint8_t* command, uint8_t length, struct pad_reply* reply)
{
    reply->result = 0;
    reply->count = 0;
    bool early_ack_missing = false;
    uint8_t total = PAD_REPLY_MAX;

    PAD_PORT &= ~_BV(PAD_ATT);
    capture_selected();
    _delay_us(ATT_SETUP_US);
    for (uint8_t i = 0; i < total && i < PAD_TRANSACTION_LIMIT; ++i) {
        reply->bytes[i] = exchange(i < length ? command[i] : 0x00);
        reply->count = i + 1;
        if (i == PAD_AT_READY) {
            total = announced_length(reply);
            /* A pad that answered at all owed an ACK for the address and the command. */
            if (early_ack_missing && !(reply->result & PAD_NO_PAD))
                reply->result |= PAD_NO_ACK;
            if (total == 0)
                break;
        }
        if (i + 1 >= total)
            break; /* the pad does not acknowledge its last byte */
        /* A missing ACK is counted, but the exchange goes on to the length the ID announced:
         * boards built without the ACK wire keep reading their pads as they always have, and a
         * pad that really let go reads as the pull-up's 255s all the same. */
        if (!acknowledged()) {
            if (i < PAD_AT_READY)
                early_ack_missing = true;
            else
                reply->result |= PAD_NO_ACK;
        }
        _delay_us(BYTE_GAP_US);
    }
    PAD_PORT |= _BV(PAD_ATT);
    capture_released(current_clock, reply->result);
    _delay_us(ATT_IDLE_US);
    /* A transaction cut short (by the limit the tests build in) still keeps the length its ID
     * announced, the missing bytes read as the pull-up's. */
    if (reply->result & PAD_NO_ACK) {
        while (reply->count < total)
            reply->bytes[reply->count++] = 0xff;
    }
}
