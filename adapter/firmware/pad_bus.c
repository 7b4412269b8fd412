// SPDX-License-Identifier: MIT
#include "pad_bus.h"

#include "board.h"

#include <util/delay.h>

/* A pad needs a moment after ATT falls, between bytes and between two transactions; without ACK
 * these pauses are what keeps the host from running ahead of it. */
#define ATT_SETUP_US 10
#define BYTE_GAP_US 10
#define ATT_IDLE_US 20

/* Every transaction is this long: a poll in analogue mode is the longest answer, and a shorter
 * one (digital, no pad) ends in bytes that read 0xFF from the pull-up. */
#define TRANSACTION_SIZE 9

#if PAD_SPI_DIVIDER == 4
#define SPI_RATE_BITS 0
#elif PAD_SPI_DIVIDER == 16
#define SPI_RATE_BITS _BV(SPR0)
#elif PAD_SPI_DIVIDER == 64
#define SPI_RATE_BITS _BV(SPR1)
#elif PAD_SPI_DIVIDER == 128
#define SPI_RATE_BITS (_BV(SPR1) | _BV(SPR0))
#else
#error "PAD_SPI_DIVIDER must be 4, 16, 64 or 128"
#endif

#define SPI_MODE_BITS (((PAD_SPI_MODE)&2 ? _BV(CPOL) : 0) | ((PAD_SPI_MODE)&1 ? _BV(CPHA) : 0))
#define SPI_ORDER_BITS (PAD_SPI_LSB_FIRST ? _BV(DORD) : 0)

/* Address byte, then the command; the rest of a frame is the host's side of the pad's reply. */
static const uint8_t poll_frame[TRANSACTION_SIZE] = {0x01, 0x42, 0, 0, 0, 0, 0, 0, 0};
static const uint8_t enter_config_frame[TRANSACTION_SIZE] = {0x01, 0x43, 0, 0x01, 0, 0, 0, 0, 0};
/* Set mode: analogue (0x01), and locked (0x03), so the pad's own mode button cannot switch it
 * back. */
static const uint8_t analogue_locked_frame[TRANSACTION_SIZE] = {0x01, 0x44, 0, 0x01, 0x03,
                                                                0,    0,    0, 0};
static const uint8_t exit_config_frame[TRANSACTION_SIZE] = {0x01, 0x43, 0,    0x00, 0x5a,
                                                            0x5a, 0x5a, 0x5a, 0x5a};

void pad_bus_init(void)
{
    PAD_PORT |= _BV(PAD_ATT) | _BV(PAD_CLK) | _BV(PAD_DATA) | _BV(PAD_CMD);
    PAD_DDR |= _BV(PAD_ATT) | _BV(PAD_CLK) | _BV(PAD_CMD);
    PAD_DDR &= ~_BV(PAD_DATA);
    PAD_ACK_PORT |= _BV(PAD_ACK);
    SPCR = _BV(SPE) | _BV(MSTR) | SPI_ORDER_BITS | SPI_MODE_BITS | SPI_RATE_BITS;
    SPSR = 0;
}

static uint8_t exchange(uint8_t out)
{
    SPDR = out;
    loop_until_bit_is_set(SPSR, SPIF);
    return SPDR;
}

static void transaction(const uint8_t command[TRANSACTION_SIZE], uint8_t reply[TRANSACTION_SIZE])
{
    PAD_PORT &= ~_BV(PAD_ATT);
    _delay_us(ATT_SETUP_US);
    for (uint8_t i = 0; i < TRANSACTION_SIZE; ++i) {
        reply[i] = exchange(command[i]);
        _delay_us(BYTE_GAP_US);
    }
    PAD_PORT |= _BV(PAD_ATT);
    _delay_us(ATT_IDLE_US);
}

void pad_poll(uint8_t answer[PAD_ANSWER_SIZE])
{
    uint8_t reply[TRANSACTION_SIZE];
    transaction(poll_frame, reply);
    /* Reply byte 0 is the pad's 0xFF while it listens to the address byte. */
    for (uint8_t i = 0; i < PAD_ANSWER_SIZE; ++i)
        answer[i] = reply[i + 1];
}

void pad_set_analogue(void)
{
    uint8_t reply[TRANSACTION_SIZE];
    /* Some pads take configuration only after they have answered a poll. */
    transaction(poll_frame, reply);
    transaction(enter_config_frame, reply);
    transaction(analogue_locked_frame, reply);
    transaction(exit_config_frame, reply);
}
