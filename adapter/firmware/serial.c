// SPDX-License-Identifier: MIT
#include "serial.h"

#include "board.h"

#include <avr/interrupt.h>

/* U2X=1, UBRR=34: 16 MHz / (8 * 35) = 57,142.9 baud, -0.79 %. U2X=0 would need UBRR=16 for
 * 58,823.5 baud, +2.12 %, too close to the limit of what a receiver tolerates. */
#define SERIAL_UBRR 34

#define RX_MASK (SERIAL_RX_BUFFER_SIZE - 1)
#if (SERIAL_RX_BUFFER_SIZE & RX_MASK) != 0 || SERIAL_RX_BUFFER_SIZE > 128
#error "SERIAL_RX_BUFFER_SIZE must be a power of two up to 128"
#endif

static volatile uint8_t rx_buffer[SERIAL_RX_BUFFER_SIZE];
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
    rx_head = head + 1;
}

void serial_init(void)
{
    /* U2X before the divider: a receiver that latches its rate on the divider write would see
     * half the speed otherwise. */
    UCSR0A = _BV(U2X0);
    UBRR0H = 0;
    UBRR0L = SERIAL_UBRR;
    UCSR0C = _BV(UCSZ01) | _BV(UCSZ00);
    UCSR0B = _BV(RXCIE0) | _BV(RXEN0) | _BV(TXEN0);
}

bool serial_take(uint8_t* byte)
{
    const uint8_t tail = rx_tail;
    if (rx_head == tail)
        return false;
    *byte = rx_buffer[tail & RX_MASK];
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
