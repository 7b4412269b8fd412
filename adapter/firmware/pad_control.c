// SPDX-License-Identifier: MIT
#include "pad_control.h"

#include "board.h"

#include <string.h>

/* Build with -DPAD_KEEP_MODE=1 to leave the pad in the mode it is in until a host sets one: a
 * digital pad then answers with ID 0x41 and 0xFF for the sticks. */
#ifndef PAD_KEEP_MODE
#define PAD_KEEP_MODE 0
#endif

#define CMD_POLL 0x42
#define CMD_CONFIG 0x43
#define CMD_SET_MODE 0x44
#define CMD_STATUS 0x45
#define CMD_MOTOR_MAP 0x4d
#define CMD_ANSWER_FORMAT 0x4f

#define LOCK_KEY 0x03
#define STATUS_TYPE (PAD_AT_DATA + 0)
#define STATUS_LED (PAD_AT_DATA + 2)

enum presence { PRESENCE_UNKNOWN, PRESENCE_HERE, PRESENCE_GONE };

static uint8_t mode = PAD_MODE_ANALOGUE_LOCKED;
static uint8_t pressure;
static uint8_t motor_small;
static uint8_t motor_large;
static bool configure_on_change = !PAD_KEEP_MODE;

static enum presence presence = PRESENCE_UNKNOWN;
static bool configured;
static uint8_t configured_id; /* what the pad answered right after its configuration */
static uint8_t last_id = PAD_ID_NONE;
static uint8_t last_result;
static uint8_t type = PAD_UNKNOWN;
static uint8_t led = PAD_UNKNOWN;
static struct pad_counters counters;

void pad_poll(struct pad_reply* reply)
{
    /* The usual motor map: data byte 0 the small motor, data byte 1 the large one. */
    const uint8_t command[] = {0x01, CMD_POLL, 0x00, motor_small, motor_large};
    pad_transaction(command, sizeof command, reply);

    ++counters.exchanges;
    if (reply->result & PAD_NO_ACK)
        ++counters.no_ack;
    if (reply->result & PAD_NO_PAD)
        ++counters.no_pad;
    if (reply->result & PAD_BAD_5A)
        ++counters.bad_5a;
    last_result = reply->result;
    last_id = reply->bytes[PAD_AT_ID];

    const bool here = !(reply->result & PAD_NO_PAD);
    if (presence == PRESENCE_HERE && !here) {
        ++counters.gone;
        /* A pad plugged in later must not start spinning with the old values. */
        motor_small = 0;
        motor_large = 0;
        type = PAD_UNKNOWN;
        led = PAD_UNKNOWN;
        configured = false;
    } else if (presence == PRESENCE_GONE && here) {
        ++counters.back;
    }
    presence = here ? PRESENCE_HERE : PRESENCE_GONE;
}

static void configure(void)
{
    struct pad_reply reply;
    /* Some pads take configuration only after they have answered a poll. */
    pad_poll(&reply);
    if (presence != PRESENCE_HERE)
        return;

    static const uint8_t enter[] = {0x01, CMD_CONFIG, 0x00, 0x01};
    pad_transaction(enter, sizeof enter, &reply);
    const uint8_t set_mode[] = {0x01, CMD_SET_MODE, 0x00, mode == PAD_MODE_DIGITAL ? 0x00 : 0x01,
                                mode == PAD_MODE_ANALOGUE_LOCKED ? LOCK_KEY : 0x00};
    pad_transaction(set_mode, sizeof set_mode, &reply);
    static const uint8_t motor_map[] = {0x01, CMD_MOTOR_MAP, 0x00, 0x00, 0x01,
                                        0xff, 0xff,          0xff, 0xff};
    pad_transaction(motor_map, sizeof motor_map, &reply);
    /* After the mode: setting the mode switches the pressures off again. */
    if (pressure && mode != PAD_MODE_DIGITAL) {
        static const uint8_t all_bytes[] = {0x01, CMD_ANSWER_FORMAT, 0x00, 0xff, 0xff, 0x03};
        pad_transaction(all_bytes, sizeof all_bytes, &reply);
    }
    static const uint8_t status[] = {0x01, CMD_STATUS, 0x00, 0x5a, 0x5a, 0x5a, 0x5a, 0x5a, 0x5a};
    pad_transaction(status, sizeof status, &reply);
    const bool answered =
        reply.result == 0 && reply.bytes[PAD_AT_ID] == PAD_ID_CONFIG && reply.count > STATUS_LED;
    type = answered ? reply.bytes[STATUS_TYPE] : PAD_UNKNOWN;
    led = answered ? reply.bytes[STATUS_LED] : PAD_UNKNOWN;
    static const uint8_t leave[] = {0x01, CMD_CONFIG, 0x00, 0x00, 0x5a, 0x5a, 0x5a, 0x5a, 0x5a};
    pad_transaction(leave, sizeof leave, &reply);

    pad_poll(&reply);
    configured = presence == PRESENCE_HERE && reply.result == 0;
    configured_id = reply.bytes[PAD_AT_ID];
}

void pad_control_start(void)
{
    if (configure_on_change) {
        configure();
    } else {
        struct pad_reply reply;
        pad_poll(&reply);
    }
}

void pad_keep_mode(void)
{
    if (!configure_on_change || presence != PRESENCE_HERE || last_result != 0)
        return;
    /* Unlocked, the pad's Analog button is the user's to press; locked, a pad that answers in
     * another mode has been reset. */
    if (!configured || (mode == PAD_MODE_ANALOGUE_LOCKED && last_id != configured_id))
        configure();
}

bool pad_set_mode(uint8_t new_mode, uint8_t new_pressure)
{
    /* Pressure needs an analogue mode: a digital pad with pressure is no setting a pad has. */
    if (new_mode > PAD_MODE_ANALOGUE_LOCKED || new_pressure > 1 ||
        (new_mode == PAD_MODE_DIGITAL && new_pressure != 0))
        return false;
    mode = new_mode;
    pressure = new_pressure;
    configure_on_change = true;
    configure();
    return true;
}

void pad_get_info(struct pad_info* info)
{
    info->id = last_id;
    info->type = type;
    info->led = led;
    info->mode = mode;
    info->pressure = pressure;
}

bool pad_set_motors(uint8_t small, uint8_t large)
{
    if (small > 1)
        return false;
    motor_small = small;
    motor_large = large;
    struct pad_reply reply;
    pad_poll(&reply);
    return true;
}

bool pad_motors_running(void)
{
    return motor_small != 0 || motor_large != 0;
}

uint8_t pad_motor_small(void)
{
    return motor_small;
}

uint8_t pad_motor_large(void)
{
    return motor_large;
}

const struct pad_counters* pad_get_counters(void)
{
    return &counters;
}

void pad_reset_counters(void)
{
    memset(&counters, 0, sizeof counters);
}
