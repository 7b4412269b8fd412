// SPDX-License-Identifier: MIT
#ifndef ANSWERS_H
#define ANSWERS_H

#include "requests.h"

/* The payload bytes of each command's frame; a full poll's depends on the pad's ID. */
#define ANSWER_HELLO_SIZE 10
#define ANSWER_FULL_POLL_MIN 3
#define ANSWER_FULL_POLL_MAX 35
#define ANSWER_PAD_INFO_SIZE 5
#define ANSWER_MODE_SIZE 5
#define ANSWER_MOTORS_SIZE 2
#define ANSWER_BUS_CLOCK_SIZE 2
#define ANSWER_COUNTERS_SIZE 24
#define ANSWER_COUNTERS_RESET_SIZE 24
#define ANSWER_SYNC_SIZE 1

/* Carries out one request and writes its answer: the poll's 8 bytes, or one frame
 * A5 command length payload check. */
void answer(const struct request* request);

#endif
