// SPDX-License-Identifier: MIT
#include "serial.h"

#include "board.h"
#include "ms_clock.h"

#include <avr/interrupt.h>

/* setbaud takes the plain divider (U2X=0) when it comes within BAUD_TOL percent and the double
 * speed one otherwise: at 16 MHz U2X=0 gives +2.12 %, too close to what a receiver tolerates, so
 * U2X=1 and UBRR=34 give 57,142.9 baud, -0.79 %. At 8 MHz the best is U2X=1 and UBRR=16, +2.12 %,
 * for which setbaud warns; the build stops only past 2.5 %, where a receiver at the other end may
 * no longer read the bytes. */
#define BAUD SERIAL_BAUD
#define BAUD_TOL 2
#include <util/setbaud.h>

#define SERIAL_ACHIEVED_BAUD (F_CPU / ((USE_2X ? 8UL : 16UL) * (UBRR_VALUE + 1UL)))
#if 1000 * SERIAL_ACHIEVED_BAUD > 1025 * SERIAL_BAUD ||                                            \
    1000 * SERIAL_ACHIEVED_BAUD < 975 * SERIAL_BAUD
#error "F_CPU gives no divider within 2.5 % of SERIAL_BAUD (57600): pick another clock or rate"
#endif

#define RX_MASK (SERIAL_RX_BUFFER_SIZE - 1)
#if (SERIAL_RX_BUFFER_SIZE & RX_MASK) != 0 || SERIAL_RX_BUFFER_SIZE > 128
#error "SERIAL_RX_BUFFER_SIZE must be a power of two up to 128"
#endif

static volatile uint8_t rx_buffer[SERIAL_RX_BUFFER_SIZE];
/* When each byte arrived: a request's argument gap is measured between arrivals, not between the
 * moments the main loop gets round to them. */
static volatile uint16_t rx_time[SERIAL_RX_BUFFER_SIZE];
/* Free-running counters: their difference is the fill level, so a full buffer is told apart from
 * an empty one without giving up a slot. */
static volatile uint8_t rx_head;
static volatile uint8_t rx_tail;

ISR(USART_RX_vect)
{
    const uint8_t byte = UDR0;
    const uint8_t head = rx_head;
    if ((uint8_t)(head - rx_tail) >= SERIAL_RX_BUFFER_SIZE)
        return; /* a poll beyond the buffer is lost, as on an overrun */
    rx_buffer[head & RX_MASK] = byte;
    ms_clock_run_in_isr();
    rx_time[head & RX_MASK] = ms_clock_now_in_isr();
    rx_head = head + 1;
}

void serial_init(void)
{
    /* U2X before the divider: a receiver that latches its rate on the divider write would see
     * half the speed otherwise. */
    UCSR0A = USE_2X ? _BV(U2X0) : 0;
    UBRR0H = UBRRH_VALUE;
    UBRR0L = UBRRL_VALUE;
    UCSR0C = _BV(UCSZ01) | _BV(UCSZ00);
    UCSR0B = _BV(RXCIE0) | _BV(RXEN0) | _BV(TXEN0);
}

bool serial_take(uint8_t* byte, uint16_t* arrived_ms)
{
    const uint8_t tail = rx_tail;
    if (rx_head == tail)
        return false;
    *byte = rx_buffer[tail & RX_MASK];
    *arrived_ms = rx_time[tail & RX_MASK];
    rx_tail = tail + 1;
    return true;
}

void serial_write(const uint8_t* bytes, uint8_t count)
{
    for (uint8_t i = 0; i < count; ++i) {
        loop_until_bit_is_set(UCSR0A, UDRE0);
        UDR0 = bytes[i];
    }
}

bool serial_waiting(void)
{
    return rx_head != rx_tail;
}
