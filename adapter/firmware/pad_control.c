// SPDX-License-Identifier: MIT
#include "pad_control.h"

#include "board.h"

#include <string.h>

/* Build with -DPAD_KEEP_MODE=1 to leave the pads in the mode they are in until a host sets one:
 * a digital pad then answers with ID 0x41 and 0xFF for the sticks. */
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
/* The third byte of a poll of slot A: 01 asks a multitap for its long answer. */
#define TAP_REQUEST_LONG 0x01

enum presence { PRESENCE_UNKNOWN, PRESENCE_HERE, PRESENCE_GONE };

/* A slot costs 11 bytes of RAM: the ATmega328P's 2 KB keep all four with room to spare. */
struct slot_state {
    uint8_t mode;
    uint8_t pressure;
    uint8_t motor_small;
    uint8_t motor_large;
    uint8_t presence;
    uint8_t configured_id; /* what the pad answered right after its configuration */
    uint8_t last_id;
    uint8_t last_result;
    uint8_t type;
    uint8_t led;
    uint8_t flags;
};

#define SLOT_CONFIGURED 0x01
#define SLOT_CONFIGURE_ON_CHANGE 0x02

static struct slot_state slots[SLOT_COUNT];
static struct pad_counters counters;

static void count(const struct pad_reply* reply)
{
    ++counters.exchanges;
    if (reply->result & PAD_NO_ACK)
        ++counters.no_ack;
    if (reply->result & PAD_NO_PAD)
        ++counters.no_pad;
    if (reply->result & PAD_BAD_5A)
        ++counters.bad_5a;
}

/* The slot's address byte: 01 to 04. */
static uint8_t address(uint8_t slot)
{
    return (uint8_t)(slot + 1);
}

static void poll_with(uint8_t slot, uint8_t tap_byte, struct pad_reply* reply)
{
    struct slot_state* s = &slots[slot];
    /* The usual motor map: data byte 0 the small motor, data byte 1 the large one. */
    const uint8_t command[] = {address(slot), CMD_POLL, tap_byte, s->motor_small, s->motor_large};
    pad_transaction(command, sizeof command, reply);

    count(reply);
    s->last_result = reply->result;
    s->last_id = reply->bytes[PAD_AT_ID];

    const bool here = !(reply->result & PAD_NO_PAD);
    if (s->presence == PRESENCE_HERE && !here) {
        ++counters.gone;
        /* A pad plugged in later must not start spinning with the old values. */
        s->motor_small = 0;
        s->motor_large = 0;
        s->type = PAD_UNKNOWN;
        s->led = PAD_UNKNOWN;
        s->flags &= (uint8_t)~SLOT_CONFIGURED;
    } else if (s->presence == PRESENCE_GONE && here) {
        ++counters.back;
    }
    s->presence = here ? PRESENCE_HERE : PRESENCE_GONE;
}

void pad_poll(uint8_t slot, struct pad_reply* reply)
{
    poll_with(slot, 0x00, reply);
}

/* The public description of the multitap exists in two texts that disagree on when the long
 * answer comes: the current one has a request (01 in the third byte of a poll of slot A) take
 * effect in the next transaction and a repeated request answer garbage, an earlier one (2021)
 * keeps it on while it is asked for. Asking in one poll of slot A and reading the next, which
 * asks no more, reads the long answer under both: the current text is followed, and the earlier
 * one is not broken. The asking poll is slot A's ordinary one, motors and all. */
void pad_tap_poll(struct pad_reply* reply)
{
    poll_with(0, TAP_REQUEST_LONG, reply);
    if (reply->bytes[PAD_AT_ID] == MULTITAP_ID)
        return;
    pad_poll(0, reply);
    /* The long answer's ID is the multitap's; slot A's pad's own comes first in its data. */
    if (reply->bytes[PAD_AT_ID] == MULTITAP_ID)
        slots[0].last_id = reply->bytes[PAD_AT_DATA];
}

static void configure(uint8_t slot)
{
    struct slot_state* s = &slots[slot];
    const uint8_t at = address(slot);
    struct pad_reply reply;
    /* Some pads take configuration only after they have answered a poll. */
    pad_poll(slot, &reply);
    if (s->presence != PRESENCE_HERE)
        return;

    const uint8_t enter[] = {at, CMD_CONFIG, 0x00, 0x01};
    pad_transaction(enter, sizeof enter, &reply);
    const uint8_t set_mode[] = {at, CMD_SET_MODE, 0x00, s->mode == PAD_MODE_DIGITAL ? 0x00 : 0x01,
                                s->mode == PAD_MODE_ANALOGUE_LOCKED ? LOCK_KEY : 0x00};
    pad_transaction(set_mode, sizeof set_mode, &reply);
    const uint8_t motor_map[] = {at, CMD_MOTOR_MAP, 0x00, 0x00, 0x01, 0xff, 0xff, 0xff, 0xff};
    pad_transaction(motor_map, sizeof motor_map, &reply);
    /* After the mode: setting the mode switches the pressures off again. */
    if (s->pressure && s->mode != PAD_MODE_DIGITAL) {
        const uint8_t all_bytes[] = {at, CMD_ANSWER_FORMAT, 0x00, 0xff, 0xff, 0x03};
        pad_transaction(all_bytes, sizeof all_bytes, &reply);
    }
    const uint8_t status[] = {at, CMD_STATUS, 0x00, 0x5a, 0x5a, 0x5a, 0x5a, 0x5a, 0x5a};
    pad_transaction(status, sizeof status, &reply);
    const bool answered =
        reply.result == 0 && reply.bytes[PAD_AT_ID] == PAD_ID_CONFIG && reply.count > STATUS_LED;
    s->type = answered ? reply.bytes[STATUS_TYPE] : PAD_UNKNOWN;
    s->led = answered ? reply.bytes[STATUS_LED] : PAD_UNKNOWN;
    const uint8_t leave[] = {at, CMD_CONFIG, 0x00, 0x00, 0x5a, 0x5a, 0x5a, 0x5a, 0x5a};
    pad_transaction(leave, sizeof leave, &reply);

    pad_poll(slot, &reply);
    if (s->presence == PRESENCE_HERE && reply.result == 0)
        s->flags |= SLOT_CONFIGURED;
    else
        s->flags &= (uint8_t)~SLOT_CONFIGURED;
    s->configured_id = reply.bytes[PAD_AT_ID];
}

void pad_control_start(void)
{
    for (uint8_t slot = 0; slot < SLOT_COUNT; ++slot) {
        struct slot_state* s = &slots[slot];
        s->mode = PAD_MODE_ANALOGUE_LOCKED;
        s->presence = PRESENCE_UNKNOWN;
        s->last_id = PAD_ID_NONE;
        s->type = PAD_UNKNOWN;
        s->led = PAD_UNKNOWN;
        s->flags = PAD_KEEP_MODE ? 0 : SLOT_CONFIGURE_ON_CHANGE;
    }
    /* Slot A alone, as a pad alone in the socket: the other slots are configured at their first
     * poll (pad_keep_mode), so that an adapter without a multitap never counts three empty
     * slots as pads missing. */
    if (slots[0].flags & SLOT_CONFIGURE_ON_CHANGE) {
        configure(0);
    } else {
        struct pad_reply reply;
        pad_poll(0, &reply);
    }
}

void pad_keep_mode(uint8_t slot)
{
    const struct slot_state* s = &slots[slot];
    if (!(s->flags & SLOT_CONFIGURE_ON_CHANGE) || s->presence != PRESENCE_HERE ||
        s->last_result != 0)
        return;
    /* Unlocked, the pad's Analog button is the user's to press; locked, a pad that answers in
     * another mode has been reset. */
    if (!(s->flags & SLOT_CONFIGURED) ||
        (s->mode == PAD_MODE_ANALOGUE_LOCKED && s->last_id != s->configured_id))
        configure(slot);
}

bool pad_set_mode(uint8_t slot, uint8_t new_mode, uint8_t new_pressure)
{
    /* Pressure needs an analogue mode: a digital pad with pressure is no setting a pad has. */
    if (new_mode > PAD_MODE_ANALOGUE_LOCKED || new_pressure > 1 ||
        (new_mode == PAD_MODE_DIGITAL && new_pressure != 0))
        return false;
    struct slot_state* s = &slots[slot];
    s->mode = new_mode;
    s->pressure = new_pressure;
    s->flags |= SLOT_CONFIGURE_ON_CHANGE;
    configure(slot);
    return true;
}

void pad_get_info(uint8_t slot, struct pad_info* info)
{
    const struct slot_state* s = &slots[slot];
    info->id = s->last_id;
    info->type = s->type;
    info->led = s->led;
    info->mode = s->mode;
    info->pressure = s->pressure;
}

bool pad_set_motors(uint8_t slot, uint8_t small, uint8_t large)
{
    if (small > 1)
        return false;
    slots[slot].motor_small = small;
    slots[slot].motor_large = large;
    struct pad_reply reply;
    pad_poll(slot, &reply);
    return true;
}

bool pad_motors_running(void)
{
    for (uint8_t slot = 0; slot < SLOT_COUNT; ++slot)
        if (slots[slot].motor_small != 0 || slots[slot].motor_large != 0)
            return true;
    return false;
}

void pad_stop_motors(void)
{
    for (uint8_t slot = 0; slot < SLOT_COUNT; ++slot)
        if (slots[slot].motor_small != 0 || slots[slot].motor_large != 0)
            (void)pad_set_motors(slot, 0, 0);
}

uint8_t pad_motor_small(uint8_t slot)
{
    return slots[slot].motor_small;
}

uint8_t pad_motor_large(uint8_t slot)
{
    return slots[slot].motor_large;
}

const struct pad_counters* pad_get_counters(void)
{
    return &counters;
}

void pad_reset_counters(void)
{
    memset(&counters, 0, sizeof counters);
}
