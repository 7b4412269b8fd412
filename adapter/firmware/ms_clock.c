// SPDX-License-Identifier: MIT
#include "ms_clock.h"

#include "board.h"

#include <avr/interrupt.h>
#include <util/atomic.h>

#define PRESCALER 64UL
#define TICKS_PER_MS (F_CPU / PRESCALER / 1000UL)

#if F_CPU % (PRESCALER * 1000UL) != 0 || TICKS_PER_MS > 65536UL
#error "F_CPU gives no whole number of Timer1 ticks a millisecond at prescaler 64"
#endif

static volatile uint16_t now_ms;

ISR(TIMER1_COMPA_vect)
{
    ++now_ms;
}

#define RUNNING (_BV(CS11) | _BV(CS10)) /* F_CPU / 64 */

void ms_clock_init(void)
{
    OCR1A = TICKS_PER_MS - 1;
    TCCR1A = 0;
    TCCR1B = _BV(WGM12) | RUNNING; /* clear on compare match */
    TIMSK1 = _BV(OCIE1A);
}

void ms_clock_run_in_isr(void)
{
    TCCR1B |= RUNNING;
}

void ms_clock_stop(void)
{
    TCCR1B &= ~RUNNING;
}

uint16_t ms_clock_now(void)
{
    uint16_t ms;
    ATOMIC_BLOCK(ATOMIC_RESTORESTATE)
    {
        ms = now_ms;
    }
    return ms;
}

uint16_t ms_clock_now_in_isr(void)
{
    return now_ms;
}
