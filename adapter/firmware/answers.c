// SPDX-License-Identifier: MIT
#include "answers.h"

#include "board.h"
#include "bus_capture.h"
#include "pad_bus.h"
#include "pad_control.h"
#include "serial.h"

#include <stdint.h>
#include <string.h>

/* The frame's first two bytes depend on nothing the pad says: a full poll sends them before its
 * exchange, so that the line is busy while the bus is. */
#if PAD_SLOTS
#define HELLO_VERSION PROTOCOL_VERSION
#define HELLO_CAPABILITIES CAPABILITIES
#else
#define HELLO_VERSION PROTOCOL_VERSION_CAPTURE
#define HELLO_CAPABILITIES (CAPABILITIES & ~CAN_SLOTS)
#endif

static void start_frame(uint8_t command)
{
    const uint8_t head[2] = {ANSWER_FRAME_START, command};
    serial_write(head, sizeof head);
}

static void finish_frame(uint8_t command, const uint8_t* payload, uint8_t length)
{
    uint8_t check = ANSWER_FRAME_START + command + length;
    for (uint8_t i = 0; i < length; ++i)
        check += payload[i];
    serial_write(&length, 1);
    serial_write(payload, length);
    serial_write(&check, 1);
}

static void send_frame(uint8_t command, const uint8_t* payload, uint8_t length)
{
    start_frame(command);
    finish_frame(command, payload, length);
}

static void answer_poll(void)
{
    struct pad_reply reply;
    pad_poll(0, &reply);
    /* From the ID on, cut or filled with the pull-up's 0xFF to eight, whatever the mode. */
    uint8_t answer[ANSWER_POLL_SIZE];
    for (uint8_t i = 0; i < ANSWER_POLL_SIZE; ++i) {
        const uint8_t at = PAD_AT_ID + i;
        answer[i] = at < reply.count ? reply.bytes[at] : 0xff;
    }
    serial_write(answer, ANSWER_POLL_SIZE);
    pad_keep_mode(0);
}

_Static_assert(ANSWER_SLOT_POLL_MIN == 1 + ANSWER_FULL_POLL_MIN &&
                   ANSWER_TAP_POLL_MIN == ANSWER_FULL_POLL_MIN &&
                   ANSWER_TAP_POLL_MAX == ANSWER_FULL_POLL_MAX &&
                   ANSWER_SLOT_INFO_SIZE == 1 + ANSWER_PAD_INFO_SIZE &&
                   ANSWER_SLOT_MODE_SIZE == ANSWER_SLOT_INFO_SIZE &&
                   ANSWER_SLOT_MODE_LIMIT_MS == ANSWER_MODE_LIMIT_MS &&
                   ANSWER_SLOT_MOTORS_SIZE == 1 + ANSWER_MOTORS_SIZE,
               "a slot command's answer is the slot and the answer without it");

/* A slot beyond the last is answered as an empty one, and nothing is sent on the bus for it. */
static bool slot_exists(uint8_t slot)
{
    return slot < SLOT_COUNT;
}

/* The full poll, a slot's poll and the tap poll: `lead` bytes (the slot) before the bus result
 * and the pad's bytes. */
static void answer_poll_frame(uint8_t command, uint8_t slot, uint8_t lead)
{
    start_frame(command);
    struct pad_reply reply;
    if (!slot_exists(slot)) {
        reply.result = PAD_NO_PAD;
        reply.count = PAD_AT_READY + 1;
        reply.bytes[PAD_AT_ID] = PAD_ID_NONE;
        reply.bytes[PAD_AT_READY] = PAD_ID_NONE;
    } else if (command == REQ_TAP_POLL) {
        pad_tap_poll(&reply);
    } else {
        pad_poll(slot, &reply);
    }
    uint8_t payload[1 + 1 + PAD_REPLY_MAX - PAD_AT_ID];
    _Static_assert(sizeof payload == ANSWER_SLOT_POLL_MAX, "a slot poll's payload");
    _Static_assert(sizeof payload - 1 == ANSWER_FULL_POLL_MAX, "a full poll's payload");
    payload[0] = slot;
    payload[1] = reply.result;
    /* The ID and the byte after it are always there, read from the pull-up at worst. */
    const uint8_t pad_bytes = reply.count - PAD_AT_ID;
    memcpy(payload + 2, reply.bytes + PAD_AT_ID, pad_bytes);
    finish_frame(command, payload + 1 - lead, lead + 1 + pad_bytes);
    if (slot_exists(slot))
        pad_keep_mode(slot);
}

/* The same exchange as a full poll's, recorded on its way. */
static void answer_capture(void)
{
    struct pad_reply reply;
    capture_arm();
    pad_poll(0, &reply);
    const uint8_t* payload;
    const uint8_t length = capture_payload(&payload);
    send_frame(REQ_CAPTURE, payload, length);
    pad_keep_mode(0);
}

/* `lead` is 1 for the slot commands, whose answers start with the slot. */
static void send_pad_info(uint8_t command, uint8_t slot, uint8_t lead)
{
    struct pad_info info = {PAD_ID_NONE, PAD_UNKNOWN, PAD_UNKNOWN, PAD_MODE_ANALOGUE_LOCKED, 0};
    if (slot_exists(slot))
        pad_get_info(slot, &info);
    const uint8_t payload[ANSWER_SLOT_INFO_SIZE] = {slot,     info.id,   info.type,
                                                    info.led, info.mode, info.pressure};
    send_frame(command, payload + 1 - lead, ANSWER_PAD_INFO_SIZE + lead);
}

static void send_motors(uint8_t command, uint8_t slot, uint8_t lead)
{
    const bool here = slot_exists(slot);
    const uint8_t payload[ANSWER_SLOT_MOTORS_SIZE] = {slot, here ? pad_motor_small(slot) : 0,
                                                      here ? pad_motor_large(slot) : 0};
    send_frame(command, payload + 1 - lead, ANSWER_MOTORS_SIZE + lead);
}

static void put_u32(uint8_t* at, uint32_t value)
{
    for (uint8_t i = 0; i < 4; ++i)
        at[i] = (uint8_t)(value >> (8 * i));
}

static void send_counters(uint8_t command)
{
    const struct pad_counters* counts = pad_get_counters();
    uint8_t payload[ANSWER_COUNTERS_SIZE];
    put_u32(payload + 0, counts->exchanges);
    put_u32(payload + 4, counts->no_ack);
    put_u32(payload + 8, counts->no_pad);
    put_u32(payload + 12, counts->bad_5a);
    put_u32(payload + 16, counts->gone);
    put_u32(payload + 20, counts->back);
    send_frame(command, payload, sizeof payload);
}

void answer(const struct request* request)
{
    const uint8_t* arguments = request->arguments;
    switch (request->command) {
    case REQ_POLL:
        answer_poll();
        break;
    case REQ_HELLO: {
        /* A hello opens a new host session: whatever the last host left running stops. */
        if (pad_motors_running())
            pad_stop_motors();
        const uint8_t payload[] = {
            HELLO_NAME[0], HELLO_NAME[1], HELLO_NAME[2],      HELLO_NAME[3],    HELLO_NAME[4],
            HELLO_NAME[5], HELLO_VERSION, HELLO_CAPABILITIES, pad_bus_clocks(), pad_bus_clock()};
        _Static_assert(HELLO_NAME_SIZE == sizeof HELLO_NAME - 1 &&
                           HELLO_AT_VERSION == HELLO_NAME_SIZE &&
                           HELLO_AT_CLOCK == ANSWER_HELLO_SIZE - 1,
                       "the signature's layout");
        _Static_assert(sizeof payload == ANSWER_HELLO_SIZE, "the signature");
        send_frame(REQ_HELLO, payload, sizeof payload);
        break;
    }
    case REQ_FULL_POLL:
        answer_poll_frame(REQ_FULL_POLL, 0, 0);
        break;
    case REQ_SLOT_POLL:
        answer_poll_frame(REQ_SLOT_POLL, arguments[0], 1);
        break;
    case REQ_TAP_POLL:
        answer_poll_frame(REQ_TAP_POLL, 0, 0);
        break;
    case REQ_PAD_INFO:
        send_pad_info(REQ_PAD_INFO, 0, 0);
        break;
    case REQ_SLOT_INFO:
        send_pad_info(REQ_SLOT_INFO, arguments[0], 1);
        break;
    case REQ_MODE:
        /* Refused, it is answered all the same: with the settings that still hold. */
        (void)pad_set_mode(0, arguments[0], arguments[1]);
        send_pad_info(REQ_MODE, 0, 0);
        break;
    case REQ_SLOT_MODE:
        if (slot_exists(arguments[0]))
            (void)pad_set_mode(arguments[0], arguments[1], arguments[2]);
        send_pad_info(REQ_SLOT_MODE, arguments[0], 1);
        break;
    case REQ_MOTORS:
        (void)pad_set_motors(0, arguments[0], arguments[1]);
        send_motors(REQ_MOTORS, 0, 0);
        break;
    case REQ_SLOT_MOTORS:
        if (slot_exists(arguments[0]))
            (void)pad_set_motors(arguments[0], arguments[1], arguments[2]);
        send_motors(REQ_SLOT_MOTORS, arguments[0], 1);
        break;
    case REQ_BUS_CLOCK: {
        pad_bus_set_clock(arguments[0]);
        const uint8_t payload[] = {pad_bus_clock(), pad_bus_clocks()};
        send_frame(REQ_BUS_CLOCK, payload, sizeof payload);
        break;
    }
    case REQ_COUNTERS:
        send_counters(REQ_COUNTERS);
        break;
    case REQ_COUNTERS_RESET:
        send_counters(REQ_COUNTERS_RESET);
        pad_reset_counters();
        break;
    case REQ_CAPTURE:
        answer_capture();
        break;
    case REQ_SYNC:
        /* Requests are answered one after the other, so this answer follows all of theirs. */
        send_frame(REQ_SYNC, arguments, ANSWER_SYNC_SIZE);
        break;
    default:
        break;
    }
}
