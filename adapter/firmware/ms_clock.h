// SPDX-License-Identifier: MIT
#ifndef MS_CLOCK_H
#define MS_CLOCK_H

#include <stdint.h>

/* Milliseconds from Timer1, wrapping after 65.5 s: differences of two readings are right as long
 * as they are taken less than that apart and the clock ran in between. Its interrupt wakes the
 * main loop once a millisecond, which is what lets it notice a deadline with no byte arriving.
 *
 * The clock runs only while something waits on it: a request half read, the motors' watchdog.
 * An idle board then sleeps with no timer due, as it always has, and a simulated one is not
 * carried ahead to a far-off timer event. Every received byte starts it again. */
void ms_clock_init(void);
uint16_t ms_clock_now(void);
/* Only from an interrupt handler, where the count cannot change underneath. */
uint16_t ms_clock_now_in_isr(void);
/* From the receive interrupt: starts the clock if it was stopped. */
void ms_clock_run_in_isr(void);
/* Only with interrupts off, right before sleeping with nothing to wait for. */
void ms_clock_stop(void);

#endif
