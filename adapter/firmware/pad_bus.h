// SPDX-License-Identifier: MIT
#ifndef PAD_BUS_H
#define PAD_BUS_H

#include "wire.h"

#include <stdbool.h>
#include <stdint.h>

#define PAD_ID_NONE 0xff
#define PAD_ID_DIGITAL 0x41
#define PAD_ID_ANALOGUE 0x73
#define PAD_ID_PRESSURE 0x79
#define PAD_ID_CONFIG 0xf3
#define PAD_READY 0x5a

/* Address, ID, 0x5A and at most 32 data bytes: the ID's low nibble counts halfwords, and 0 counts
 * 16 of them (a multitap's four slots of 8 bytes). */
#define PAD_DATA_MAX 32
#define PAD_REPLY_MAX (3 + PAD_DATA_MAX)
/* Where the ID byte and the first data byte sit in a transaction. */
#define PAD_AT_ID 1
#define PAD_AT_READY 2
#define PAD_AT_DATA 3

struct pad_reply {
    uint8_t result; /* PAD_NO_ACK, PAD_NO_PAD, PAD_BAD_5A */
    uint8_t count;  /* bytes clocked; byte 0 is what DATA read while the address went out */
    uint8_t bytes[PAD_REPLY_MAX];
};

void pad_bus_init(void);
/* One transaction with ATT low. Sends command[0..length-1], then zeros, for as many bytes as the
 * pad's ID announces, as long as the pad acknowledges each byte that is followed by another. The
 * first three bytes always go out, so that the ID and the 0x5A byte are known. Without an ACK
 * the rest of the announced length reads 0xFF. */
void pad_transaction(const uint8_t* command, uint8_t length, struct pad_reply* reply);

/* Clocks by number (wire.h). False, and the clock unchanged, for one this board cannot make. */
bool pad_bus_set_clock(uint8_t clock);
uint8_t pad_bus_clock(void);
/* Bit k set: clock k can be made. */
uint8_t pad_bus_clocks(void);

#endif
