// SPDX-License-Identifier: MIT
#ifndef PAD_CONTROL_H
#define PAD_CONTROL_H

#include "pad_bus.h"

#include <stdbool.h>
#include <stdint.h>

/* Unknown: from the pad's status command, which a pad without configuration does not answer. */
#define PAD_UNKNOWN 0xff

/* A slot is 0 to SLOT_COUNT - 1 (wire.h); without a multitap slot 0 is the pad in the socket and
 * the others never answer. Every slot's pad keeps a mode, pressure and motors of its own. */
struct pad_info {
    uint8_t id;   /* of the latest poll; PAD_ID_NONE without a pad */
    uint8_t type; /* 0x03 DualShock 2, 0x01 DualShock; PAD_UNKNOWN */
    uint8_t led;  /* 0x01 analogue, 0x00 digital; PAD_UNKNOWN */
    uint8_t mode;
    uint8_t pressure;
};

struct pad_counters {
    uint32_t exchanges;
    uint32_t no_ack;
    uint32_t no_pad;
    uint32_t bad_5a;
    uint32_t gone;
    uint32_t back;
};

/* At start: motors off, slot A polled once and, unless the build keeps the pads' own mode,
 * configured; every other slot's pad at its first poll. */
void pad_control_start(void);

/* One poll of a slot's pad (0x42) carrying its motors; counts it and notes a pad gone or back. */
void pad_poll(uint8_t slot, struct pad_reply* reply);
/* The long answer of a multitap: ID MULTITAP_ID, 0x5A and SLOT_BYTES of each slot. Without a
 * multitap (or with slot A empty, through which a multitap answers it), slot 0's poll. */
void pad_tap_poll(struct pad_reply* reply);
/* After a poll's answer has gone out: configures the slot's pad again when it has come back, or
 * when it has left the locked mode by itself (a reset). */
void pad_keep_mode(uint8_t slot);

/* Configures the slot's pad at once. A request with a value out of range, or pressure with the
 * digital mode, changes nothing and returns false. */
bool pad_set_mode(uint8_t slot, uint8_t mode, uint8_t pressure);
void pad_get_info(uint8_t slot, struct pad_info* info);

/* small: 0 or 1, large: 0 to 255; another small value changes nothing and returns false. Sent
 * to the slot's pad at once and in every poll of it after. */
bool pad_set_motors(uint8_t slot, uint8_t small, uint8_t large);
/* Whether any slot's motors run; pad_stop_motors stops every slot's. */
bool pad_motors_running(void);
void pad_stop_motors(void);
uint8_t pad_motor_small(uint8_t slot);
uint8_t pad_motor_large(uint8_t slot);

/* Every transaction is counted, a multitap's long answer among them. */
const struct pad_counters* pad_get_counters(void);
void pad_reset_counters(void);

#endif
