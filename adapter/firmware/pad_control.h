// SPDX-License-Identifier: MIT
#ifndef PAD_CONTROL_H
#define PAD_CONTROL_H

#include "pad_bus.h"

#include <stdbool.h>
#include <stdint.h>

/* Unknown: from the pad's status command, which a pad without configuration does not answer. */
#define PAD_UNKNOWN 0xff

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

/* At start: motors off, the pad polled once and, unless the build keeps the pad's own mode,
 * configured. */
void pad_control_start(void);

/* One poll of the pad (0x42) carrying the motors; counts it and notes a pad gone or back. */
void pad_poll(struct pad_reply* reply);
/* After a poll's answer has gone out: configures the pad again when it has come back, or when
 * it has left the locked mode by itself (a reset). */
void pad_keep_mode(void);

/* Configures the pad at once. A request with a value out of range, or pressure with the digital
 * mode, changes nothing and returns false. */
bool pad_set_mode(uint8_t mode, uint8_t pressure);
void pad_get_info(struct pad_info* info);

/* small: 0 or 1, large: 0 to 255; another small value changes nothing and returns false. Sent
 * to the pad at once and in every poll after. */
bool pad_set_motors(uint8_t small, uint8_t large);
bool pad_motors_running(void);
uint8_t pad_motor_small(void);
uint8_t pad_motor_large(void);

const struct pad_counters* pad_get_counters(void);
void pad_reset_counters(void);

#endif
