// SPDX-License-Identifier: MIT
#ifndef REQUESTS_H
#define REQUESTS_H

#include "wire.h"

#include <stdint.h>

/* The tests build with -DPAD_SLOTS=0 a firmware as psxpad 1.3.0 flashed it, protocol version 3
 * without the slots, for the hosts that must tell it apart. */
#ifndef PAD_SLOTS
#define PAD_SLOTS 1
#endif

struct request {
    uint8_t command;
    uint8_t arguments[REQ_ARGUMENTS_MAX];
};

/* Sleeps until a whole request has arrived and returns it. Bytes that start no request are
 * dropped; so is a request whose arguments come too slowly. Stops the motors meanwhile when no
 * request has come for REQ_WATCHDOG_MS. */
void request_next(struct request* request);

#endif
