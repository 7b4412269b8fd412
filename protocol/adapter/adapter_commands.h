// SPDX-License-Identifier: MIT
#pragma once

#include "adapter_protocol.h"

#include <array>
#include <cstdint>

// What an answer's payload holds. Answers are decoded and routed by this, not by their command
// byte, so that two commands with the same answer (pad info and mode) share one path.
enum class AdapterAnswer {
    Signature,
    FullPoll,
    PadInfo,
    Motors,
    BusClock,
    Counters,
    CountsBeforeReset, // the counters as they were; zero is what holds after
    Tag,
    Capture,
    SlotPoll,   // the slot, then what a full poll answers
    TapPoll,    // as a full poll's, the multitap's long answer when there is one
    SlotInfo,   // the slot, then what the pad info answers
    SlotMotors, // the slot, then what the motors command answers
};

// One extended command as the host writes it and reads its answer.
struct AdapterCommandRow {
    AdapterCommand command;
    int arguments;
    int payloadMin;
    int payloadMax;
    int timeLimitMs;    // from the request's last byte written to its answer's last byte read
    std::uint8_t needs; // the hello's capability bits an adapter shows for it; 0: none
    std::uint8_t sinceVersion;
    AdapterAnswer answer;
};

// A later version's signature may be longer than this one's; a bound keeps a noise byte that
// looks like a hello header from holding back the frames behind it for long.
inline constexpr int kHelloMaxPayload = 64;

inline constexpr std::array<AdapterCommandRow, 15> kAdapterCommands{{
    {AdapterCommand::Hello, REQ_HELLO_ARGUMENTS, ANSWER_HELLO_SIZE, kHelloMaxPayload,
     ANSWER_LIMIT_MS, 0, PROTOCOL_VERSION_FIRST, AdapterAnswer::Signature},
    {AdapterCommand::FullPoll, REQ_FULL_POLL_ARGUMENTS, ANSWER_FULL_POLL_MIN, ANSWER_FULL_POLL_MAX,
     ANSWER_LIMIT_MS, CAN_FULL_POLL, PROTOCOL_VERSION_FIRST, AdapterAnswer::FullPoll},
    {AdapterCommand::PadInfo, REQ_PAD_INFO_ARGUMENTS, ANSWER_PAD_INFO_SIZE, ANSWER_PAD_INFO_SIZE,
     ANSWER_LIMIT_MS, CAN_PAD_INFO, PROTOCOL_VERSION_FIRST, AdapterAnswer::PadInfo},
    {AdapterCommand::Mode, REQ_MODE_ARGUMENTS, ANSWER_MODE_SIZE, ANSWER_MODE_SIZE,
     ANSWER_MODE_LIMIT_MS, CAN_MODE, PROTOCOL_VERSION_FIRST, AdapterAnswer::PadInfo},
    {AdapterCommand::Motors, REQ_MOTORS_ARGUMENTS, ANSWER_MOTORS_SIZE, ANSWER_MOTORS_SIZE,
     ANSWER_LIMIT_MS, CAN_MOTORS, PROTOCOL_VERSION_FIRST, AdapterAnswer::Motors},
    {AdapterCommand::BusClock, REQ_BUS_CLOCK_ARGUMENTS, ANSWER_BUS_CLOCK_SIZE,
     ANSWER_BUS_CLOCK_SIZE, ANSWER_LIMIT_MS, CAN_BUS_CLOCK, PROTOCOL_VERSION_FIRST,
     AdapterAnswer::BusClock},
    {AdapterCommand::Counters, REQ_COUNTERS_ARGUMENTS, ANSWER_COUNTERS_SIZE, ANSWER_COUNTERS_SIZE,
     ANSWER_LIMIT_MS, CAN_COUNTERS, PROTOCOL_VERSION_FIRST, AdapterAnswer::Counters},
    {AdapterCommand::CountersReset, REQ_COUNTERS_RESET_ARGUMENTS, ANSWER_COUNTERS_RESET_SIZE,
     ANSWER_COUNTERS_RESET_SIZE, ANSWER_LIMIT_MS, CAN_COUNTERS, PROTOCOL_VERSION_FIRST,
     AdapterAnswer::CountsBeforeReset},
    {AdapterCommand::Sync, REQ_SYNC_ARGUMENTS, ANSWER_SYNC_SIZE, ANSWER_SYNC_SIZE, ANSWER_LIMIT_MS,
     0, PROTOCOL_VERSION_TAGGED, AdapterAnswer::Tag},
    {AdapterCommand::Capture, REQ_CAPTURE_ARGUMENTS, ANSWER_CAPTURE_MIN, ANSWER_CAPTURE_MAX,
     ANSWER_LIMIT_MS, CAN_CAPTURE, PROTOCOL_VERSION_CAPTURE, AdapterAnswer::Capture},
    {AdapterCommand::SlotPoll, REQ_SLOT_POLL_ARGUMENTS, ANSWER_SLOT_POLL_MIN, ANSWER_SLOT_POLL_MAX,
     ANSWER_LIMIT_MS, CAN_SLOTS, PROTOCOL_VERSION_SLOTS, AdapterAnswer::SlotPoll},
    {AdapterCommand::TapPoll, REQ_TAP_POLL_ARGUMENTS, ANSWER_TAP_POLL_MIN, ANSWER_TAP_POLL_MAX,
     ANSWER_LIMIT_MS, CAN_SLOTS, PROTOCOL_VERSION_SLOTS, AdapterAnswer::TapPoll},
    {AdapterCommand::SlotInfo, REQ_SLOT_INFO_ARGUMENTS, ANSWER_SLOT_INFO_SIZE,
     ANSWER_SLOT_INFO_SIZE, ANSWER_LIMIT_MS, CAN_SLOTS, PROTOCOL_VERSION_SLOTS,
     AdapterAnswer::SlotInfo},
    {AdapterCommand::SlotMode, REQ_SLOT_MODE_ARGUMENTS, ANSWER_SLOT_MODE_SIZE,
     ANSWER_SLOT_MODE_SIZE, ANSWER_SLOT_MODE_LIMIT_MS, CAN_SLOTS, PROTOCOL_VERSION_SLOTS,
     AdapterAnswer::SlotInfo},
    {AdapterCommand::SlotMotors, REQ_SLOT_MOTORS_ARGUMENTS, ANSWER_SLOT_MOTORS_SIZE,
     ANSWER_SLOT_MOTORS_SIZE, ANSWER_LIMIT_MS, CAN_SLOTS, PROTOCOL_VERSION_SLOTS,
     AdapterAnswer::SlotMotors},
}};

// The row of a command byte; nothing for a byte that is no extended command (the poll 0x31
// among them, whose answer is no frame).
constexpr const AdapterCommandRow* adapterCommandRow(std::uint8_t command)
{
    for (const AdapterCommandRow& row : kAdapterCommands)
        if (static_cast<std::uint8_t>(row.command) == command)
            return &row;
    return nullptr;
}

constexpr const AdapterCommandRow& adapterCommandRow(AdapterCommand command)
{
    return *adapterCommandRow(static_cast<std::uint8_t>(command));
}

// Whether an adapter that showed these capabilities in its hello takes the command.
constexpr bool adapterTakes(std::uint8_t capabilities, AdapterCommand command)
{
    const std::uint8_t needs = adapterCommandRow(command).needs;
    return (capabilities & needs) == needs;
}

// The frame answers a command whose answer holds this, with a payload of that command's length.
bool adapterFrameHolds(const AdapterFrame& frame, AdapterAnswer answer);

// The longest payload any answer may have: what a frame reader may have to hold.
constexpr int longestAdapterPayload()
{
    int longest = 0;
    for (const AdapterCommandRow& row : kAdapterCommands)
        longest = row.payloadMax > longest ? row.payloadMax : longest;
    return longest;
}

namespace adapter_commands_checks
{
constexpr bool eachCommandOnce()
{
    for (std::size_t i = 0; i < kAdapterCommands.size(); ++i)
        for (std::size_t j = i + 1; j < kAdapterCommands.size(); ++j)
            if (kAdapterCommands[i].command == kAdapterCommands[j].command)
                return false;
    return true;
}
constexpr bool argumentsFitTheFirmware()
{
    for (const AdapterCommandRow& row : kAdapterCommands)
        if (row.arguments > REQ_ARGUMENTS_MAX || row.payloadMin > row.payloadMax)
            return false;
    return true;
}
static_assert(eachCommandOnce(), "a command has two rows");
static_assert(argumentsFitTheFirmware(), "a row the firmware cannot read or answer");
static_assert(adapterCommandRow(std::uint8_t{REQ_POLL}) == nullptr, "the poll is no frame");
} // namespace adapter_commands_checks
