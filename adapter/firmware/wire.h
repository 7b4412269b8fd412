// SPDX-License-Identifier: MIT
#ifndef WIRE_H
#define WIRE_H

/* What crosses the serial line between a host and this adapter: the firmware speaks it and the
 * host's protocol library reads the same file (protocol/adapter/adapter_protocol.h wraps it), so a
 * value changed here changes both sides at once. Plain numbers only, for avr-gcc's C and the host's
 * C++ alike. It sits beside the firmware because the Arduino sketch takes this folder as it is.
 * docs/protocol.md tells what each value means. */

/* The poll, answered with 8 unframed bytes as every adapter does. */
#define REQ_POLL 0x31
#define ANSWER_POLL_SIZE 8

/* The extended commands. */
#define REQ_HELLO 0x3f
#define REQ_FULL_POLL 0x50
#define REQ_PAD_INFO 0x49
#define REQ_MODE 0x4d
#define REQ_MOTORS 0x52
#define REQ_BUS_CLOCK 0x42
#define REQ_COUNTERS 0x4b
#define REQ_COUNTERS_RESET 0x6b
/* Version 2: answered with its argument once everything before it is answered. */
#define REQ_SYNC 0x54
/* Version 3: one exchange with the pad, answered with the record of it. */
#define REQ_CAPTURE 0x43
/* Version 4: the slots of a multitap. A slot is 0 to 3 (A to D); with no multitap slot 0 is the
 * pad and the others are empty. The commands before these reach slot 0. */
#define REQ_SLOT_POLL 0x70
#define REQ_TAP_POLL 0x74
#define REQ_SLOT_INFO 0x69
#define REQ_SLOT_MODE 0x6d
#define REQ_SLOT_MOTORS 0x72

/* The argument bytes that follow each command byte, whatever their values. */
#define REQ_POLL_ARGUMENTS 0
#define REQ_HELLO_ARGUMENTS 0
#define REQ_FULL_POLL_ARGUMENTS 0
#define REQ_PAD_INFO_ARGUMENTS 0
#define REQ_MODE_ARGUMENTS 2
#define REQ_MOTORS_ARGUMENTS 2
#define REQ_BUS_CLOCK_ARGUMENTS 1
#define REQ_COUNTERS_ARGUMENTS 0
#define REQ_COUNTERS_RESET_ARGUMENTS 0
#define REQ_SYNC_ARGUMENTS 1
#define REQ_CAPTURE_ARGUMENTS 0
#define REQ_SLOT_POLL_ARGUMENTS 1
#define REQ_TAP_POLL_ARGUMENTS 0
#define REQ_SLOT_INFO_ARGUMENTS 1
#define REQ_SLOT_MODE_ARGUMENTS 3
#define REQ_SLOT_MOTORS_ARGUMENTS 3
#define REQ_ARGUMENTS_MAX 3

/* Argument bytes further apart than this drop the request: noise must not hold the adapter in
 * a half-read one. */
#define REQ_ARGUMENT_GAP_MS 20
/* With no request for this long the motors stop. */
#define REQ_WATCHDOG_MS 1000

/* Every extended answer is one frame: start, command, length N, N payload bytes, check. The
 * check is the low 8 bits of the sum of every byte before it, the start included. */
#define ANSWER_FRAME_START 0xa5
#define ANSWER_FRAME_HEADER 3

/* The payload bytes of each command's frame; a full poll's depends on the pad's ID. */
#define ANSWER_HELLO_SIZE 10
#define ANSWER_FULL_POLL_MIN 3
/* The bus result, the ID, the byte after it and up to 32 data bytes (a low nibble of 0). */
#define ANSWER_FULL_POLL_MAX 35
#define ANSWER_PAD_INFO_SIZE 5
#define ANSWER_MODE_SIZE 5
#define ANSWER_MOTORS_SIZE 2
#define ANSWER_BUS_CLOCK_SIZE 2
#define ANSWER_COUNTERS_SIZE 24
#define ANSWER_COUNTERS_RESET_SIZE 24
#define ANSWER_SYNC_SIZE 1
/* A capture: its header, then a record for each byte of the exchange, 3 (no pad) to 35. */
#define ANSWER_CAPTURE_MIN 20
#define ANSWER_CAPTURE_MAX 180
/* The slot commands' answers start with the slot they answer for, then what the command without
 * a slot answers. A tap poll answers as a full poll does: with a multitap, the bus result, 0x80,
 * 0x5A and 8 bytes of each slot (its ID, 0x5A and 6 data bytes, all 0xFF for an empty slot);
 * without one, slot 0's answer as it came. */
#define ANSWER_SLOT_POLL_MIN 4
#define ANSWER_SLOT_POLL_MAX 36
#define ANSWER_TAP_POLL_MIN 3
#define ANSWER_TAP_POLL_MAX 35
#define ANSWER_SLOT_INFO_SIZE 6
#define ANSWER_SLOT_MODE_SIZE 6
#define ANSWER_SLOT_MOTORS_SIZE 3
#define SLOT_COUNT 4
#define SLOT_BYTES 8
#define MULTITAP_ID 0x80

/* The capture's header: the bus clock of the exchange, its bus result (PAD_NO_ACK ...), the
 * microseconds ATT was low (16 bits) and the number of byte records. */
#define CAPTURE_AT_CLOCK 0
#define CAPTURE_AT_RESULT 1
#define CAPTURE_AT_ATT_LOW 2
#define CAPTURE_AT_COUNT 4
#define CAPTURE_HEADER_SIZE 5
/* Each byte's record: the byte sent on CMD, the byte read on DATA, the microseconds from ATT's
 * fall to the byte's start (16 bits), the microseconds from the byte's end to the ACK pulse's
 * fall. An ACK of 0 came while the byte was still shifting; CAPTURE_NO_ACK: none came before the
 * next byte or ATT's rise. */
#define CAPTURE_BYTE_AT_COMMAND 0
#define CAPTURE_BYTE_AT_DATA 1
#define CAPTURE_BYTE_AT_START 2
#define CAPTURE_BYTE_AT_ACK 4
#define CAPTURE_BYTE_SIZE 5
#define CAPTURE_NO_ACK 0xff

/* From a request's last byte leaving the host to its answer's last byte arriving there, with a
 * USB serial converter's latency in between. Setting the mode configures the pad, which takes
 * longer than any other answer. */
#define ANSWER_LIMIT_MS 80
#define ANSWER_MODE_LIMIT_MS 250
#define ANSWER_SLOT_MODE_LIMIT_MS 250

/* The hello's answer: the name, the protocol version, the capabilities, the clocks this board
 * can make (bit k: clock k) and the clock set now. */
#define HELLO_NAME "PSXPAD"
#define HELLO_NAME_SIZE 6
#define HELLO_AT_VERSION 6
#define HELLO_AT_CAPABILITIES 7
#define HELLO_AT_CLOCKS 8
#define HELLO_AT_CLOCK 9
/* Version 1 is what psxpad 1.2.0's firmware speaks; version 2 adds the sync, version 3 the
 * capture, version 4 the slots of a multitap. */
#define PROTOCOL_VERSION 4
#define PROTOCOL_VERSION_FIRST 1
#define PROTOCOL_VERSION_TAGGED 2
#define PROTOCOL_VERSION_CAPTURE 3
#define PROTOCOL_VERSION_SLOTS 4

/* The capability bits of the hello's answer. */
#define CAN_FULL_POLL 0x01
#define CAN_PAD_INFO 0x02
#define CAN_MODE 0x04
#define CAN_MOTORS 0x08
#define CAN_BUS_CLOCK 0x10
#define CAN_COUNTERS 0x20
#define CAN_CAPTURE 0x40
#define CAN_SLOTS 0x80
#define CAPABILITIES                                                                               \
    (CAN_FULL_POLL | CAN_PAD_INFO | CAN_MODE | CAN_MOTORS | CAN_BUS_CLOCK | CAN_COUNTERS |         \
     CAN_CAPTURE | CAN_SLOTS)

/* What went wrong in one transaction on the pad's bus: the full poll's first payload byte. */
#define PAD_NO_ACK 0x01
#define PAD_NO_PAD 0x02
#define PAD_BAD_5A 0x04

/* The bus clocks a host can choose from, by number. Which of them a board can make depends on
 * its clock (board.h). Pads take 500 kHz at most; 125 kHz, the clock at start, is kind to long
 * cables, slow pull-ups and clone pads. */
#define PAD_CLOCK_62K5 0
#define PAD_CLOCK_125K 1
#define PAD_CLOCK_250K 2
#define PAD_CLOCK_500K 3
#define PAD_CLOCK_COUNT 4
#define PAD_CLOCK_AT_START PAD_CLOCK_125K

/* The mode the adapter keeps the pad in: the mode request's first argument, the pad info's
 * fourth byte. The second argument, pressure, is 0 or 1. */
#define PAD_MODE_DIGITAL 0
#define PAD_MODE_ANALOGUE 1
#define PAD_MODE_ANALOGUE_LOCKED 2

#endif
