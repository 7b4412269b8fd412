// SPDX-License-Identifier: MIT
#ifndef REQUESTS_H
#define REQUESTS_H

#include <stdint.h>

/* The poll, answered with 8 bytes as every adapter does, and the extended commands. */
#define REQ_POLL 0x31
#define REQ_HELLO 0x3f
#define REQ_FULL_POLL 0x50
#define REQ_PAD_INFO 0x49
#define REQ_MODE 0x4d
#define REQ_MOTORS 0x52
#define REQ_BUS_CLOCK 0x42
#define REQ_COUNTERS 0x4b
#define REQ_COUNTERS_RESET 0x6b
/* Version 2: answered with its argument once everything before it is answered. */
#define REQ_SYNC 0x54

/* The argument bytes that follow each command byte, whatever their values. */
#define REQ_POLL_ARGUMENTS 0
#define REQ_HELLO_ARGUMENTS 0
#define REQ_FULL_POLL_ARGUMENTS 0
#define REQ_PAD_INFO_ARGUMENTS 0
#define REQ_MODE_ARGUMENTS 2
#define REQ_MOTORS_ARGUMENTS 2
#define REQ_BUS_CLOCK_ARGUMENTS 1
#define REQ_COUNTERS_ARGUMENTS 0
#define REQ_COUNTERS_RESET_ARGUMENTS 0
#define REQ_SYNC_ARGUMENTS 1

#define REQ_ARGUMENTS_MAX 2
/* Argument bytes further apart than this drop the request: noise must not hold the adapter in
 * a half-read one. */
#define REQ_ARGUMENT_GAP_MS 20
/* With no request for this long the motors stop. */
#define REQ_WATCHDOG_MS 1000

struct request {
    uint8_t command;
    uint8_t arguments[REQ_ARGUMENTS_MAX];
};

/* Sleeps until a whole request has arrived and returns it. Bytes that start no request are
 * dropped; so is a request whose arguments come too slowly. Stops the motors meanwhile when no
 * request has come for REQ_WATCHDOG_MS. */
void request_next(struct request* request);

#endif
