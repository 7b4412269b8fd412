// SPDX-License-Identifier: MIT
#ifndef MS_CLOCK_H
#define MS_CLOCK_H

#include <stdint.h>

/* Milliseconds since start from Timer1, wrapping after 65.5 s: differences of two readings are
 * right as long as they are taken less than that apart. Its interrupt also wakes the main loop
 * from sleep once a millisecond, which is what lets it notice a deadline with no byte arriving. */
void ms_clock_init(void);
uint16_t ms_clock_now(void);
/* Only from an interrupt handler, where the count cannot change underneath. */
uint16_t ms_clock_now_in_isr(void);

#endif
