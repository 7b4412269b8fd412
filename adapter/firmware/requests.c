// SPDX-License-Identifier: MIT
#include "requests.h"

#include "board.h"
#include "ms_clock.h"
#include "pad_control.h"
#include "serial.h"

#include <avr/interrupt.h>
#include <avr/sleep.h>
#include <stdbool.h>

struct received {
    uint8_t byte;
    uint16_t arrived_ms;
};

static uint16_t last_request_ms;
static bool held;
static struct received held_byte; /* a byte that ended a request too late and may start one */

/* Arguments a request takes; -1: the byte starts no request. */
static int8_t argument_count(uint8_t command)
{
    switch (command) {
    case REQ_POLL:
        return REQ_POLL_ARGUMENTS;
#if !PAD_SEED_ONLY
    case REQ_HELLO:
        return REQ_HELLO_ARGUMENTS;
    case REQ_FULL_POLL:
        return REQ_FULL_POLL_ARGUMENTS;
    case REQ_PAD_INFO:
        return REQ_PAD_INFO_ARGUMENTS;
    case REQ_COUNTERS:
        return REQ_COUNTERS_ARGUMENTS;
    case REQ_COUNTERS_RESET:
        return REQ_COUNTERS_RESET_ARGUMENTS;
    case REQ_MODE:
        return REQ_MODE_ARGUMENTS;
    case REQ_MOTORS:
        return REQ_MOTORS_ARGUMENTS;
    case REQ_BUS_CLOCK:
        return REQ_BUS_CLOCK_ARGUMENTS;
    case REQ_SYNC:
        return REQ_SYNC_ARGUMENTS;
    case REQ_CAPTURE:
        return REQ_CAPTURE_ARGUMENTS;
#if PAD_SLOTS
    case REQ_SLOT_POLL:
        return REQ_SLOT_POLL_ARGUMENTS;
    case REQ_TAP_POLL:
        return REQ_TAP_POLL_ARGUMENTS;
    case REQ_SLOT_INFO:
        return REQ_SLOT_INFO_ARGUMENTS;
    case REQ_SLOT_MODE:
        return REQ_SLOT_MODE_ARGUMENTS;
    case REQ_SLOT_MOTORS:
        return REQ_SLOT_MOTORS_ARGUMENTS;
#endif
#endif
    default:
        return -1;
    }
}

static void stop_motors_if_forgotten(void)
{
    if (pad_motors_running() && (uint16_t)(ms_clock_now() - last_request_ms) >= REQ_WATCHDOG_MS)
        pad_stop_motors();
}

static bool take(struct received* received)
{
    if (held) {
        held = false;
        *received = held_byte;
        return true;
    }
    cli();
    const bool taken = serial_take(&received->byte, &received->arrived_ms);
    sei();
    return taken;
}

/* Waits for the next byte; false once `deadline_ms` milliseconds have passed since `since_ms`
 * with none (0: no deadline). */
static bool next_byte(struct received* received, uint16_t since_ms, uint16_t deadline_ms)
{
    for (;;) {
        if (take(received))
            return true;
        if (deadline_ms != 0 && (uint16_t)(ms_clock_now() - since_ms) > deadline_ms)
            return false;
        stop_motors_if_forgotten();
        cli();
        if (serial_waiting()) {
            sei();
            continue;
        }
        if (deadline_ms == 0 && !pad_motors_running())
            ms_clock_stop();
        /* sei takes effect after the next instruction, so a byte or a tick arriving now still
         * wakes the sleep below instead of waiting behind it. */
        sleep_enable();
        sei();
        sleep_cpu();
        sleep_disable();
    }
}

void request_next(struct request* request)
{
    for (;;) {
        struct received first;
        next_byte(&first, 0, 0);
        const int8_t count = argument_count(first.byte);
        if (count < 0)
            continue;
        request->command = first.byte;
        uint16_t previous_ms = first.arrived_ms;
        bool whole = true;
        for (int8_t i = 0; i < count; ++i) {
            struct received argument;
            if (!next_byte(&argument, previous_ms, REQ_ARGUMENT_GAP_MS)) {
                whole = false;
                break;
            }
            if ((uint16_t)(argument.arrived_ms - previous_ms) > REQ_ARGUMENT_GAP_MS) {
                held = true;
                held_byte = argument;
                whole = false;
                break;
            }
            request->arguments[i] = argument.byte;
            previous_ms = argument.arrived_ms;
        }
        if (!whole)
            continue;
        last_request_ms = previous_ms;
        return;
    }
}
