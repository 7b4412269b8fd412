// SPDX-License-Identifier: MIT
#ifndef PAD_BUS_H
#define PAD_BUS_H

#include <stdint.h>

#define PAD_ID_DIGITAL 0x41
#define PAD_ID_ANALOGUE 0x73

/* The 8 bytes of a poll that the serial line carries: ID, 0x5A, two button bytes, RX RY LX LY. */
#define PAD_ANSWER_SIZE 8

void pad_bus_init(void);
/* One poll of the pad. Without a pad DATA stays high and every byte reads 0xFF. */
void pad_poll(uint8_t answer[PAD_ANSWER_SIZE]);
/* Puts the pad in analogue mode and locks it there, so its mode button cannot take the sticks
 * away. */
void pad_set_analogue(void);

#endif
