// SPDX-License-Identifier: MIT
#ifndef ANSWERS_H
#define ANSWERS_H

#include "requests.h"
#include "wire.h"

/* Carries out one request and writes its answer: the poll's 8 bytes, or one frame
 * A5 command length payload check. */
void answer(const struct request* request);

#endif
