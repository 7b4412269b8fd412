// SPDX-License-Identifier: MIT
/* Serial to controller bus: every poll byte 0x31 on the serial line is answered, in order, with
 * the 8 bytes of one poll of the pad; the extended commands with one frame each (unless built
 * with PAD_SEED_ONLY). Other bytes are ignored. */

#include "answers.h"
#include "board.h"
#include "ms_clock.h"
#include "pad_bus.h"
#include "pad_control.h"
#include "requests.h"
#include "serial.h"

#include <avr/interrupt.h>
#include <avr/sleep.h>

#ifdef PSXPAD_SIM_TAG
/* Tells the simulator which chip and clock this image is for; the .hex for a real board is made
 * without this section. */
#include <avr_mcu_section.h>
AVR_MCU(F_CPU, "atmega328p");
#endif

int main(void)
{
    serial_init();
    ms_clock_init();
    pad_bus_init();
    set_sleep_mode(SLEEP_MODE_IDLE);
    sei();
    pad_control_start();

    for (;;) {
        struct request request;
        request_next(&request);
        answer(&request);
    }
}
