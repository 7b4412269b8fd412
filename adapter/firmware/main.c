// SPDX-License-Identifier: MIT
/* Serial to controller bus: every poll byte 0x31 on the serial line is answered, in order, with
 * the 8 bytes of one poll of the pad. Other bytes are ignored. */

#include "board.h"
#include "pad_bus.h"
#include "serial.h"

#include <avr/interrupt.h>
#include <avr/sleep.h>
#include <stdbool.h>

#ifdef PSXPAD_SIM_TAG
/* Tells the simulator which chip and clock this image is for; the .hex for a real board is made
 * without this section. */
#include <avr_mcu_section.h>
AVR_MCU(F_CPU, "atmega328p");
#endif

/* Build with -DPAD_KEEP_MODE=1 to leave the pad in the mode it is in: a digital pad then answers
 * with ID 65 and 255s for the sticks. */
#ifndef PAD_KEEP_MODE
#define PAD_KEEP_MODE 0
#endif

#define POLL_BYTE 0x31

static uint8_t next_byte(void)
{
    uint8_t byte;
    for (;;) {
        cli();
        if (serial_take(&byte)) {
            sei();
            return byte;
        }
        /* sei takes effect after the next instruction, so a byte arriving now still wakes the
         * sleep below instead of waiting behind it. */
        sleep_enable();
        sei();
        sleep_cpu();
        sleep_disable();
    }
}

int main(void)
{
    serial_init();
    pad_bus_init();
    set_sleep_mode(SLEEP_MODE_IDLE);
    sei();
    if (!PAD_KEEP_MODE)
        pad_set_analogue();

    for (;;) {
        if (next_byte() != POLL_BYTE)
            continue;
        uint8_t answer[PAD_ANSWER_SIZE];
        pad_poll(answer);
        serial_write(answer, PAD_ANSWER_SIZE);
        /* A pad that was plugged in, or reset, since comes up digital. */
        if (!PAD_KEEP_MODE && answer[0] == PAD_ID_DIGITAL)
            pad_set_analogue();
    }
}
